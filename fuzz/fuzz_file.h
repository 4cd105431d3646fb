#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

// One file of this process's own that a fuzz target writes its input to, so the input reaches
// the reader the way a database on disk does.
inline const std::string& fuzzFilePath() {
    static const std::string path = [] {
        std::error_code error;
        std::filesystem::path dir = std::filesystem::exists("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
#if defined(_WIN32)
        const long id = 0;
#else
        const long id = static_cast<long>(::getpid());
#endif
        return (dir / ("orvanta-fuzz-" + std::to_string(id) + ".mdb")).string();
    }();
    return path;
}

// Writes the bytes and stretches the file to apparentSize when that is larger (a sparse tail).
inline const std::string& writeFuzzFile(const uint8_t* data, size_t size, uint64_t apparentSize = 0) {
    const std::string& path = fuzzFilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::error_code error;
    if (apparentSize > size) std::filesystem::resize_file(path, apparentSize, error);
    return path;
}
