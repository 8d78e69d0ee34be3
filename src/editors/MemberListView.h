#pragma once

#include "editors/RecordRowList.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AddMemberSheet;
class DBEntity;
class DBModelContext;
class QHBoxLayout;
class QLabel;
class QPushButton;
class RecordRow;

// The member list of a Macro or panel form: a header with the list's title
// and its add buttons, then one row per member in list order, or a note
// while there is none. It follows every change in the context (a member
// added, moved or removed here or by a cascade, a Request renamed or
// disabled elsewhere) from the next event-loop turn. Each row knows its
// place in the list, and Alt+Up or Alt+Down in a row moves its member one
// place (moveMember), the focus staying where it was. When the row that has
// the keyboard focus goes (its remove button), the focus moves to the same
// control of the next row, else of the previous one, else to the list itself,
// which shows a ring and reads as its title and, empty, its note.
class MemberListView : public QWidget {
    Q_OBJECT

public:
    QLabel* title() const { return m_title; }
    QLabel* emptyText() const { return m_emptyText; }
    bool isShowingEmptyText() const;
    QList<RecordRow*> rows() const { return m_rows->rows(); }
    RecordRow* rowOf(const DBEntity* member) const { return m_rows->rowOf(member); }
    // The add sheet shown now, or nullptr.
    AddMemberSheet* sheet() const;

    // Works the list out again now (it also follows every change by itself).
    void refresh();

protected:
    MemberListView(DBModelContext& context, const QString& title, const QString& emptyText,
                   RecordRowList::Factory makeRow, QWidget* parent);

    DBModelContext& context() const { return m_context; }
    // A header button labelled `text` with the "plus" symbol, after the title.
    QPushButton* addHeaderButton(const QString& text);
    // Shows `sheet` window-modal over this list's window; it deletes itself
    // when closed.
    void openSheet(AddMemberSheet* sheet);

    // The members in list order.
    virtual QList<DBEntity*> listedMembers() const = 0;
    // Moves `member` one place up or down and renumbers the list, through
    // the list's own move as a drop does; false, changing nothing, at the end
    // of the list.
    virtual bool moveMember(DBEntity& member, bool up) = 0;
    // What the list's own move does after a move was made or refused
    // (`moved`): a move shows at once. Answers `moved`.
    bool showMove(bool moved);

    void paintEvent(QPaintEvent* event) override;

private:
    DBModelContext& m_context;
    QLabel* m_title;
    QHBoxLayout* m_header;
    RecordRowList* m_rows;
    QLabel* m_emptyText;
    QPointer<AddMemberSheet> m_sheet;
};
