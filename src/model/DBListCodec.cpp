/*
 * Converts a Request's coil and register lists to and from their stored blobs. Encoding packs the
 * entries into bytes and pack puts a tag byte before the zlib output of qCompress. Decoding checks
 * the tag, rejects an oversized declared length, decompresses and unpacks into a list of exactly
 * listLength entries. An empty blob stands for the creation value both ways: encoders return it
 * for an all-false or all-zero list, and decoders turn it back into the defaults.
 */
#include "model/DBListCodec.h"

#include "model/DBModelRequest.h"

#include <algorithm>

namespace DBListCodec {
namespace {

constexpr qsizetype length = DBSchemaV1::DBModelRequest::listLength;
// Far above the 131,072 bytes of a full register list.
constexpr quint32 maxUnpackedBytes = 1u << 20;

// The result is the tag byte followed by qCompress's output, whose first four bytes hold the
// uncompressed length, big-endian.
QByteArray pack(char tag, const QByteArray& raw) {
    QByteArray out(1, tag);
    out.append(qCompress(raw, 9));
    return out;
}

// Callers pass only non-empty blobs, since at(0) reads the tag; a wrong tag fails before any
// decompression.
DBResult<QByteArray> unpack(char tag, const QByteArray& blob, const char* what) {
    if (blob.at(0) != tag) {
        return DBError{DBError::Kind::invalidValue,
                       QStringLiteral("The stored %1 list has an unknown format.")
                           .arg(QLatin1StringView(what))};
    }
    // qUncompress trusts the length in its 4-byte header and allocates it up front;
    // a damaged header must not claim gigabytes.
    const QByteArray packed = blob.mid(1);
    if (packed.size() >= 4) {
        // Example: header bytes 00 02 00 00 give 131,072, a full register list, well under the
        // limit.
        const quint32 declared = (quint32(quint8(packed[0])) << 24) |
                                 (quint32(quint8(packed[1])) << 16) |
                                 (quint32(quint8(packed[2])) << 8) | quint32(quint8(packed[3]));
        if (declared > maxUnpackedBytes) {
            return DBError{DBError::Kind::invalidValue,
                           QStringLiteral("The stored %1 list claims %2 bytes.")
                               .arg(QLatin1StringView(what))
                               .arg(declared)};
        }
    }
    QByteArray raw = qUncompress(packed);
    // An empty result counts as failure only for a blob longer than tag plus header; a shorter one
    // passes as empty data, which the decoders turn into a default list.
    if (raw.isEmpty() && blob.size() > 1 + 4) {
        return DBError{DBError::Kind::invalidValue,
                       QStringLiteral("The stored %1 list cannot be decompressed.")
                           .arg(QLatin1StringView(what))};
    }
    return raw;
}

} // namespace

// Coil i goes to byte i/8, bit i%8, lowest bit first: with only entries 1 and 9 of ten true, raw
// is 0x02, 0x02.
QByteArray encodeCoils(const QList<bool>& states) {
    if (!states.contains(true)) {
        return {};
    }
    QByteArray raw((states.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (states[i]) {
            raw[i / 8] =
                static_cast<char>(static_cast<unsigned char>(raw[i / 8]) | (1u << (i % 8)));
        }
    }
    return pack(coilsTag, raw);
}

// Each value becomes two bytes, low byte first: 0x1234 is stored as 0x34, 0x12. An empty list also
// returns the empty array.
QByteArray encodeRegisters(const QList<std::uint16_t>& values) {
    if (std::all_of(values.begin(), values.end(), [](std::uint16_t v) { return v == 0; })) {
        return {};
    }
    QByteArray raw(values.size() * 2, '\0');
    for (qsizetype i = 0; i < values.size(); ++i) {
        raw[2 * i] = static_cast<char>(values[i] & 0xFF);
        raw[2 * i + 1] = static_cast<char>(values[i] >> 8);
    }
    return pack(registersTag, raw);
}

DBResult<QList<bool>> decodeCoils(const QByteArray& blob) {
    if (blob.isEmpty()) {
        return DBSchemaV1::DBModelRequest::defaultCoilStates();
    }
    auto raw = unpack(coilsTag, blob, "coil state");
    if (!raw) {
        return raw.error();
    }
    const QByteArray& bytes = raw.value();
    QList<bool> states(length, false);
    const qsizetype bits = std::min<qsizetype>(bytes.size() * 8, length);
    for (qsizetype i = 0; i < bits; ++i) {
        states[i] = (static_cast<unsigned char>(bytes[i / 8]) >> (i % 8)) & 1u;
    }
    return states;
}

DBResult<QList<std::uint16_t>> decodeRegisters(const QByteArray& blob) {
    if (blob.isEmpty()) {
        return DBSchemaV1::DBModelRequest::defaultRegisterValues();
    }
    auto raw = unpack(registersTag, blob, "register value");
    if (!raw) {
        return raw.error();
    }
    const QByteArray& bytes = raw.value();
    QList<std::uint16_t> values(length, 0);
    // A trailing odd byte is ignored; entries beyond listLength are dropped and missing ones stay
    // 0.
    const qsizetype count = std::min<qsizetype>(bytes.size() / 2, length);
    for (qsizetype i = 0; i < count; ++i) {
        values[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return values;
}

} // namespace DBListCodec
