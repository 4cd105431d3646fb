#!/usr/bin/env python3
"""Writes the licence texts a statically linked Qt brings into a Windows program.

    scripts/qt-notices.py QTBASE_SOURCE_TARBALL OUT_DIR

Reads Qt's own attribution records (qt_attribution.json) from the source tarball of qtbase and
writes into OUT_DIR: LGPL-3.0.txt and GPL-3.0.txt (Qt's licence, and the GPL it builds on) and
THIRD-PARTY.txt, the name, version, licence, copyright and licence text of every third-party part
of the modules a Widgets program on Windows links (Core, Gui, Widgets and their Windows plugins).
Parts for other platforms or other modules are left out.
"""
import json
import posixpath
import sys
import tarfile

# Folders whose records belong to what orvanta.exe links, and records inside them that do not:
# other platforms (Android, WebAssembly, X11, macOS's event dispatcher, Unix processes, ARM),
# the network module, and OpenGL and Vulkan, which the Windows Qt is configured without.
LINKED = ("src/3rdparty/", "src/corelib/", "src/gui/", "src/widgets/", "src/plugins/platforms/windows/",
          "src/plugins/imageformats/", "src/plugins/styles/")
NOT_LINKED = ("src/3rdparty/android/", "src/3rdparty/gradle/", "src/3rdparty/wasm/", "src/3rdparty/xcb/",
              "src/corelib/kernel/", "src/3rdparty/forkfd/", "src/3rdparty/pixman/",
              "src/3rdparty/libpsl/",
              "src/gui/opengl/", "src/gui/vulkan/", "src/3rdparty/VulkanMemoryAllocator/")


def members_by_path(tarball, wanted):
    """The text of the tarball's files whose paths (below the top folder) pass wanted()."""
    found = {}
    with tarfile.open(tarball) as archive:
        for member in archive:
            path = member.name.split("/", 1)[-1]
            if member.isfile() and wanted(path):
                found[path] = archive.extractfile(member).read().decode("utf-8", "replace")
    return found


def as_list(value):
    if value is None:
        return []
    return value if isinstance(value, list) else [value]


def main(tarball, out_dir):
    def is_record(path):
        return (path.endswith("/qt_attribution.json") and path.startswith(LINKED)
                and not path.startswith(NOT_LINKED))

    records = []
    for path, text in sorted(members_by_path(tarball, is_record).items()):
        folder = posixpath.dirname(path)
        for record in as_list(json.loads(text, strict=False)):
            records.append((folder, record))

    # Licence and copyright files named by the records, and Qt's own licence texts.
    needed = {"LICENSES/LGPL-3.0-only.txt", "LICENSES/GPL-3.0-only.txt"}
    for folder, record in records:
        for key in ("LicenseFile", "LicenseFiles", "CopyrightFile"):
            needed.update(posixpath.normpath(posixpath.join(folder, name)) for name in as_list(record.get(key)))
    files = members_by_path(tarball, lambda path: path in needed)

    with open(f"{out_dir}/LGPL-3.0.txt", "w") as out:
        out.write(files["LICENSES/LGPL-3.0-only.txt"])
    with open(f"{out_dir}/GPL-3.0.txt", "w") as out:
        out.write(files["LICENSES/GPL-3.0-only.txt"])

    rule = "=" * 78
    with open(f"{out_dir}/THIRD-PARTY.txt", "w") as out:
        out.write("Third-party parts of Qt linked into this program, as Qt's sources list them.\n\n")
        for folder, record in sorted(records, key=lambda item: item[1].get("Name", "").lower()):
            out.write(f"{rule}\n{record.get('Name', folder)}")
            if record.get("Version"):
                out.write(f", version {record['Version']}")
            out.write("\n")
            for label, key in (("Use", "QtUsage"), ("Home page", "Homepage"), ("Licence", "License")):
                if record.get(key):
                    out.write(f"{label}: {' '.join(str(record[key]).split())}\n")
            copyrights = as_list(record.get("Copyright"))
            if copyrights:
                out.write("Copyright:\n" + "".join(f"  {line}\n" for line in "\n".join(copyrights).splitlines()))
            for key in ("CopyrightFile", "LicenseFile", "LicenseFiles"):
                for name in as_list(record.get(key)):
                    text = files.get(posixpath.normpath(posixpath.join(folder, name)))
                    if text is None:
                        raise SystemExit(f"qt-notices: {folder}/{name} is named but not in the sources")
                    out.write(f"\n{text.rstrip()}\n")
            out.write("\n")
    print(f"{len(records)} third-party parts", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
