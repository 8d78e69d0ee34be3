/*
 * Computes a line edit's width: the sample's advance plus one blank for the cursor, plus the inner
 * and text margins. The style then adds its frame through sizeFromContents.
 */
#include "fields/FieldWidth.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit's own inner margin on each side of the text.
constexpr int textMargin = 2;

} // namespace

int FieldWidth::fitting(const QLineEdit* field, const QString& sample) {
    const QFontMetrics metrics = field->fontMetrics();
    const QMargins margins = field->textMargins();
    // For a 40-pixel sample, a 4-pixel blank and text margins of 1 each, the contents width is 40
    // + 4 + 4 + 2 = 50 before the style adds its frame.
    const int width = metrics.horizontalAdvance(sample) +
                      metrics.horizontalAdvance(QLatin1Char(' ')) + 2 * textMargin +
                      margins.left() + margins.right();
    // Filled from the field itself, frame width included, so that sizeFromContents adds this
    // style's frame for this field.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return field->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, metrics.height()), field)
        .width();
}

void FieldWidth::fit(QLineEdit* field, const QString& sample) {
    field->setFixedWidth(fitting(field, sample));
}
