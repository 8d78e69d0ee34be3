#pragma once

// Compact stored form of a Request's two 65,536-entry lists: a list at its creation
// value (all false / all 0) is stored as NULL; any other as a tag byte and the
// zlib-compressed packed entries (coils one bit each, registers little-endian).

#include "model/DBError.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace DBListCodec {

// Empty (null) array for the creation value.
QByteArray encodeCoils(const QList<bool>& states);
QByteArray encodeRegisters(const QList<std::uint16_t>& values);

// A null or empty blob decodes to the creation value. A list of another length is
// cut or padded to 65,536 entries; an unreadable blob is an error.
DBResult<QList<bool>> decodeCoils(const QByteArray& blob);
DBResult<QList<std::uint16_t>> decodeRegisters(const QByteArray& blob);

// Tag bytes of the stored forms (first byte of the blob).
inline constexpr char coilsTag = 'C';
inline constexpr char registersTag = 'R';

} // namespace DBListCodec
