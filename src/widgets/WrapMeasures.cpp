/*
 * Sizes a wrapped text from its font's average character width, and keeps the last four
 * height-for-width answers in a ring that keep fills in turn and forget empties.
 */
#include "widgets/WrapMeasures.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

int WrapMeasures::preferredWidth(const QFontMetrics& metrics, int idealWidth,
                                 int preferredLineLength) {
    // Example: an average width of 7 and 60 characters cap it at 420, so a text 300 pixels wide
    // unwrapped asks for 300, and one 900 wide asks for 420.
    return std::min(idealWidth, metrics.averageCharWidth() * preferredLineLength);
}

QSize WrapMeasures::leastSize(const QFontMetrics& metrics) {
    return {metrics.averageCharWidth() * minimumLineLength, metrics.lineSpacing()};
}

void WrapMeasures::followWidth(QWidget& widget, const QResizeEvent& event) {
    // Only a new width can change the wrapped height; when the height given is already the one
    // needed, no new geometry is asked for.
    if (event.size().width() != event.oldSize().width() &&
        widget.heightForWidth(event.size().width()) != event.size().height()) {
        widget.updateGeometry();
    }
}

std::optional<int> WrapMeasures::heightAt(int width) const {
    for (const Measure& measure : m_heights) {
        if (measure.width == width) {
            return measure.height;
        }
    }
    return std::nullopt;
}

int WrapMeasures::keep(int width, int height) {
    m_heights[m_next] = {width, height};
    // With four slots, the fifth width kept replaces the first.
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

void WrapMeasures::forget() {
    m_heights.fill({});
}
