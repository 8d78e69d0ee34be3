/*
 * Stacks a record's name, an optional caption and a "Disabled" tag in a column centred vertically
 * by stretches. The caption and the tag start hidden; setCaption and setDisabledShown show them.
 * The name's colour can be set per call and reset by passing an invalid colour.
 */
#include "editors/NameColumn.h"

#include "widgets/DisplayText.h"
#include "widgets/ElidedLabel.h"
#include "widgets/NamedColours.h"
#include "widgets/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int spacing = 3;

// Copies the label's palette and changes only WindowText, the role QLabel draws its text in, so
// the label's other palette roles stay as they were.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

NameColumn::NameColumn(QWidget* parent)
    : QWidget(parent)
    , m_name(new ElidedLabel(this))
    , m_caption(new ElidedLabel(this))
    , m_disabled(new ElidedLabel(this)) {
    TextStyles::apply(m_caption, TextStyle::caption);
    TextStyles::makeSecondary(m_caption);
    TextStyles::apply(m_disabled, TextStyle::caption);
    setTextColour(m_disabled, NamedColours::orange());
    m_disabled->setText(tr("Disabled"));
    m_caption->hide();
    m_disabled->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Equal stretches above and below centre the labels when the row is taller than they need.
    layout->addStretch(1);
    layout->addWidget(m_name);
    layout->addWidget(m_caption);
    layout->addWidget(m_disabled);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NameColumn::setName(const QString& name, const QColor& colour) {
    m_name->setText(DisplayText::of(name));
    if (colour.isValid()) {
        setTextColour(m_name, colour);
    } else {
        // An invalid colour sets a fresh palette, dropping any colour an earlier call gave the
        // name.
        m_name->setPalette(QPalette());
    }
}

void NameColumn::setCaption(const QString& caption) {
    m_caption->setText(DisplayText::of(caption));
    // Visibility follows the caption as given, so an empty caption hides the label.
    m_caption->setVisible(!caption.isEmpty());
}

void NameColumn::setDisabledShown(bool shown) {
    m_disabled->setVisible(shown);
}
