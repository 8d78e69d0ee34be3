#pragma once

#include <cstdint>
#include <span>
#include <string>

// Decodes bytes as UTF-8 and replaces every invalid sequence by U+FFFD, one for each
// maximal ill-formed subpart (the usual recommended practice), so decoding never
// fails. Valid text, embedded NULs included, is copied unchanged.
std::string decodeUtf8Lossy(std::span<const std::uint8_t> bytes);
