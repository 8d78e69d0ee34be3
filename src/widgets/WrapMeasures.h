// How a wrapped text (WrappingText, WrappingLabel) asks for room, and the
// heights it has measured. It asks for the width of its text on one line, up
// to its preferred line length in average character widths; at least for a
// few characters on one line; and for the height its lines take at the width
// it is given, which a layout asks for at a few widths over and over (its
// least, its preferred, the one it gives), so the last few are kept.
#pragma once

#include <QSize>

#include <array>
#include <cstddef>
#include <optional>

class QFontMetrics;
class QResizeEvent;
class QWidget;

class WrapMeasures {
public:
    // The fewest characters a line holds however narrow the layout.
    static constexpr int minimumLineLength = 4;
    // A longer text wraps here unless its layout gives it more room.
    static constexpr int defaultPreferredLineLength = 60;

    // The width a text asks for, whose longest line unwrapped is `idealWidth`.
    static int preferredWidth(const QFontMetrics& metrics, int idealWidth, int preferredLineLength);
    // The least a text asks for: a few characters on one line.
    static QSize leastSize(const QFontMetrics& metrics);
    // Asks the layout for a new height when `widget`, resized to another
    // width, needs one there.
    static void followWidth(QWidget& widget, const QResizeEvent& event);

    // The height measured at `width`, if it is one of the last few.
    std::optional<int> heightAt(int width) const;
    // Keeps `height` as the one at `width`, and answers it.
    int keep(int width, int height);
    // The text or its font changed: no height holds any longer.
    void forget();

private:
    struct Measure {
        int width = -1;
        int height = 0;
    };
    std::array<Measure, 4> m_heights;
    std::size_t m_next = 0;
};
