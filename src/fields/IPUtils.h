#pragma once

#include "fields/ValidateNetEndpointResult.h"

#include <QString>

// Tells whether a Device's host text is an IP address or a plausible host
// name. Only the host field's colour depends on it: the host is stored as
// typed, and the engine connects to whatever is stored.
class IPUtils {
public:
    // The C library's reading of an address (inet_pton), which refuses what
    // QHostAddress forgives: "127.1", scope suffixes, brackets.
    static bool isValidIPv4(const QString& text);
    static bool isValidIPv6(const QString& text);

    // IPv4, else IPv6, else a host name of dot-ended labels (letters, digits
    // and inner hyphens, 1 to 63 characters each) and a last label of two or
    // more letters. The text is taken as it is: a blank, a line break, a
    // port or a trailing dot makes it invalid.
    static ValidateNetEndpointResult validate(const QString& text);

    // Why validate() refuses `text`, as a short sentence; empty when it does not.
    static QString whyInvalid(const QString& text);
};
