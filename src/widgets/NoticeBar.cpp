/*
 * A framed band whose rows are rebuilt from a list of entries. setEntries deletes every row and
 * builds a new one per entry with makeRow. It shows the bar only while the list is non-empty, and
 * raises a screen-reader alert for each text that was not in the previous list. A Dismiss button
 * only emits dismissed with its entry's key; the bar removes nothing itself, so the owner must
 * pass the shortened list back.
 */
#include "widgets/NoticeBar.h"

#include "widgets/NamedColours.h"
#include "widgets/PlainLabel.h"
#include "widgets/Symbols.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString symbol = QStringLiteral("exclamationmark.triangle");
}

NoticeBar::NoticeBar(QWidget* parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this)) {
    // The object name makes the style sheet's selector match this frame only, so the tint and
    // border do not spread to the rows and labels inside it.
    setObjectName(QStringLiteral("noticeBar"));
    setAccessibleName(QStringLiteral("Notice"));
    // An orange tint over the window's own colour reads on light and dark palettes.
    const QColor orange = NamedColours::orange();
    // The same orange at alpha 40 of 255 for the fill and 160 for the border.
    setStyleSheet(QStringLiteral("#noticeBar { background: rgba(%1, %2, %3, 40); "
                                 "border: 1px solid rgba(%1, %2, %3, 160); border-radius: 4px; }")
                      .arg(orange.red())
                      .arg(orange.green())
                      .arg(orange.blue()));
    m_layout->setContentsMargins(8, 6, 8, 6);
    m_layout->setSpacing(6);
    // Stays hidden until setEntries receives a non-empty list.
    hide();
}

QWidget* NoticeBar::makeRow(const Entry& entry) {
    auto* row = new QWidget(this);
    auto* icon = new QLabel(row);
    // The icon is one text line high, and AlignTop below keeps it beside the first line when the
    // text wraps.
    const int size = fontMetrics().height();
    icon->setPixmap(
        Symbols::pixmap(symbol, QSize(size, size), NamedColours::orange(), devicePixelRatioF()));
    Symbols::tag(icon, symbol);
    QLabel* text = PlainLabel::create(entry.text, row);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // Stretch 1 gives the text all the spare width, so it wraps there and the button keeps its
    // size.
    layout->addWidget(text, 1);
    if (entry.dismissible) {
        auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), row);
        dismiss->setAccessibleName(QStringLiteral("Dismiss"));
        connect(dismiss, &QPushButton::clicked, this,
                [this, key = entry.key] { emit dismissed(key); });
        layout->addWidget(dismiss, 0, Qt::AlignTop);
    }
    return row;
}

void NoticeBar::setEntries(const QList<Entry>& entries) {
    // Equal lists leave the rows alone, so repeating the same messages neither rebuilds them nor
    // announces them again.
    if (entries == m_entries) {
        return;
    }
    // Only texts are compared for the alert, so an entry whose key or dismissible flag changed but
    // whose text did not is not announced again.
    QList<QString> before;
    for (const Entry& entry : std::as_const(m_entries)) {
        before.append(entry.text);
    }
    // Old rows are deleted outright, and deleting a widget also takes it out of m_layout.
    qDeleteAll(m_rows);
    m_rows.clear();
    m_entries = entries;
    for (const Entry& entry : entries) {
        QWidget* row = makeRow(entry);
        m_layout->addWidget(row);
        m_rows.append(row);
        if (!before.contains(entry.text)) {
            QAccessibleEvent announce(row, QAccessible::Alert);
            QAccessible::updateAccessibility(&announce);
        }
    }
    setVisible(!m_entries.isEmpty());
}
