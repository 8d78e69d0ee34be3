/*
 * Builds the member list shared by Macro and panel forms: a header, a RecordRowList of rows, and a
 * note shown while the list is empty. A StoreFollower calls refresh on every change. refresh reads
 * listedMembers from the subclass, hands them to the row list, numbers each MemberRow and swaps
 * between the rows and the note. Each row the factory builds has its moveRequested wired to the
 * subclass's moveMember, and showMove refreshes at once after a move that succeeded. Add sheets go
 * through openSheet and are remembered in a guarded pointer that sheet() reads.
 */
#include "editors/MemberListView.h"

#include "editors/AddMemberSheet.h"
#include "editors/MemberRow.h"
#include "widgets/AccessibleRole.h"
#include "widgets/FocusRing.h"
#include "widgets/StoreFollower.h"
#include "widgets/Symbols.h"
#include "widgets/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int spacing = 10;
constexpr int emptyTextMargin = 12;
} // namespace

MemberListView::MemberListView(DBModelContext& context, const QString& title,
                               const QString& emptyText, RecordRowList::Factory makeRow,
                               QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_title(new QLabel(title, this))
    , m_header(new QHBoxLayout)
    , m_rows(new RecordRowList(spacing,
                               [this, makeRow = std::move(makeRow)](DBEntity& member) {
                                   // The caller's factory builds the row. Only MemberRow rows get
                                   // the keyboard move wiring; any other row passes through
                                   // unchanged.
                                   RecordRow* row = makeRow(member);
                                   if (auto* memberRow = qobject_cast<MemberRow*>(row)) {
                                       connect(
                                           memberRow, &MemberRow::moveRequested, this,
                                           [this, &member](bool up) { moveMember(member, up); });
                                   }
                                   return row;
                               }))
    , m_emptyText(new QLabel(emptyText)) {
    // Follows every change, from the next event-loop turn.
    (new StoreFollower(this, [this] { refresh(); }))->follow(context);
    TextStyles::apply(m_title, TextStyle::headline);
    m_header->addWidget(m_title);
    m_header->addStretch(1);

    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setContentsMargins(0, emptyTextMargin, 0, emptyTextMargin);
    TextStyles::makeSecondary(m_emptyText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addLayout(m_header);
    layout->addWidget(m_rows);
    layout->addWidget(m_emptyText);

    // Where the focus goes when the last row goes; not a Tab stop of its own.
    m_rows->keepFocusIn(this);
    AccessibleRole::set(this, QAccessible::Grouping);
    setAccessibleName(title);
}

void MemberListView::paintEvent(QPaintEvent*) {
    if (hasFocus()) {
        // Around the rows or the note, under the header's title and buttons.
        QRect area = rect();
        // Starts half the spacing below the header, so the ring sits in the gap between the header
        // and the rows. For example, a header bottom of 30 puts the top at 35.
        area.setTop(m_header->geometry().bottom() + spacing / 2);
        QPainter painter(this);
        // Painting the ring only while the widget itself has focus means it appears only after the
        // last row's focus has fallen back to the list.
        FocusRing::paint(painter, area, palette().color(QPalette::Highlight), 5);
    }
}

bool MemberListView::isShowingEmptyText() const {
    return !m_emptyText->isHidden();
}

void MemberListView::refresh() {
    const QList<DBEntity*> members = listedMembers();
    m_rows->setRecords(members);
    const QList<RecordRow*> rows = m_rows->rows();
    // Places count from 1, so the third of five rows reads "3 of 5".
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (auto* row = qobject_cast<MemberRow*>(rows[i])) {
            row->setPlace(int(i + 1), int(rows.size()));
        }
    }
    m_rows->setVisible(!members.isEmpty());
    m_emptyText->setVisible(members.isEmpty());
    // When the list is empty, the note becomes the widget's description so a screen reader hears
    // it along with the title. Otherwise the description is cleared.
    setAccessibleDescription(members.isEmpty() ? m_emptyText->text() : QString());
}

bool MemberListView::showMove(bool moved) {
    if (moved) {
        // At once, not on the next turn, so the rows tell their new places
        // while the move is news.
        refresh();
    }
    return moved;
}

QPushButton* MemberListView::addHeaderButton(const QString& text) {
    const QString symbol = QStringLiteral("plus");
    auto* button =
        new QPushButton(Symbols::icon(symbol, palette().color(QPalette::ButtonText)), text, this);
    Symbols::tag(button, symbol);
    m_header->addWidget(button);
    return button;
}

AddMemberSheet* MemberListView::sheet() const {
    // A closed sheet is gone for the user before it is gone from memory.
    return m_sheet != nullptr && m_sheet->isVisible() ? m_sheet.data() : nullptr;
}

void MemberListView::openSheet(AddMemberSheet* sheet) {
    // The QPointer clears itself once the sheet deletes itself on close, so sheet() never hands
    // back a dangling pointer.
    m_sheet = sheet;
    sheet->open();
}
