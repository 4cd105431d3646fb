# Stops the configuration, in one line, where ORVANTA_COLLECTION cannot name a collection to
# embed: a path that is not there or is a folder (make would only say "No rule to make target"),
# or one with ';', which CMake's build rules would cut into two paths. What the file holds is
# checked when it is built in (make-collection --check). Included by resources/; also runs on
# its own: cmake -DORVANTA_COLLECTION=PATH -P check-collection-path.cmake
if(ORVANTA_COLLECTION MATCHES ";")
  message(FATAL_ERROR "ORVANTA_COLLECTION: '${ORVANTA_COLLECTION}' has a ';', which a build rule cannot carry: "
                      "rename the file or give a link to it")
endif()
if(NOT EXISTS "${ORVANTA_COLLECTION}")
  message(FATAL_ERROR "ORVANTA_COLLECTION: '${ORVANTA_COLLECTION}' does not exist")
endif()
if(IS_DIRECTORY "${ORVANTA_COLLECTION}")
  message(FATAL_ERROR "ORVANTA_COLLECTION: '${ORVANTA_COLLECTION}' is a folder, not a database file")
endif()
