// File operations of the Linux registry, reporting failures as Windows result codes, and
// the answer of a value query that both of its stores give.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varnok::platform {

// The Windows result code for an errno value of a failed file operation.
long ResultFromErrno(int error);

// The whole file. ERROR_FILE_NOT_FOUND when it is absent.
long ReadWholeFile(const std::string& path, std::string& content);

// Creates the folder and the folders above it (mode 0700, as the XDG folders want).
long MakeFolders(const std::string& path);

// Writes a temporary file beside `path` and renames it over `path`, so that a reader sees
// either the old file or the whole new one.
long WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Removes the file. ERROR_FILE_NOT_FOUND when it is absent.
long RemoveFile(const std::string& path);

// Fills a query's type, size and data from a value: ERROR_MORE_DATA with the size needed
// and nothing copied when `data` is too small.
long AnswerQuery(uint32_t valueType, std::span<const uint8_t> value, uint32_t& type,
                 std::span<uint8_t> data, uint32_t& size);

}  // namespace varnok::platform
