// Text from a device or the store made fit to show, in a label, a list row or
// a sentence: whatever it holds, it reads in its stored order, cannot turn
// round the text around it, and reaches a screen reader whole.
//
//     deviceLine->setText("Device: " + DisplayText::of(device->name()));
//
// - Control characters show as visible symbols in angle brackets: C0
//   controls and DEL by their ASCII names ("A\0B" shows as A<NUL>B, so no
//   reader stops at the NUL), the other controls, the explicit direction
//   marks (U+202E RIGHT-TO-LEFT OVERRIDE and the like) and the line and
//   paragraph separators by their code point ("<U+202E>").
// - A text that can change the direction of its neighbours (right-to-left
//   letters, Arabic digits) or had characters replaced is enclosed in FIRST
//   STRONG ISOLATE ... POP DIRECTIONAL ISOLATE, so it lays out on its own.
// Plain left-to-right text, the usual case, comes back unchanged.
#pragma once

#include <QString>

class DisplayText {
public:
    static QString of(const QString& text);

    // The marks that enclose an isolated text.
    static constexpr char16_t firstStrongIsolate = u'\u2068';
    static constexpr char16_t popDirectionalIsolate = u'\u2069';

    // `shown` without the isolating marks of(): what a copy of the shown
    // text hands over.
    static QString withoutIsolation(QString shown);
};
