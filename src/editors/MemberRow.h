#pragma once

#include "editors/RecordRow.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <functional>

class DragHandle;
class QHBoxLayout;
class QMimeData;

// A row of an ordered member list (a Macro's step, a panel's item), 64
// pixels high: the drag handle, then the content of the kind of row. Only
// the handle starts a drag, carrying the member's identifier; the whole row
// is the drop target and hands the dropped texts, the drop point in its own
// coordinates and its size to `onDrop`, which says whether the drop was
// taken. There is no drop highlight.
//
// From the keyboard, Alt+Up and Alt+Down anywhere in the row (the handle
// takes the focus too) ask for a move by one place (moveRequested). A screen
// reader hears the row as the member's name and its place in the list
// ("2 of 5"); the handle is the button "Move <name>", described by its place
// and the keys that move it, and every other control of the row names its
// member and place, so a move is heard where the focus stays.
class MemberRow : public RecordRow {
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;
    static constexpr int spacing = 12;

    using DropHandler =
        std::function<bool(const QStringList& texts, QPointF point, QSizeF rowSize)>;

    MemberRow(DBEntity& member, std::function<QString()> payload, DropHandler onDrop,
              QWidget* parent = nullptr);

    DragHandle* dragHandle() const { return m_handle; }
    // What a drag from this row carries.
    QMimeData* mimeData() const;

    // The row's place in its list, counted from 1 ("2 of 5").
    void setPlace(int position, int count);
    QString place() const { return m_place; }
    static QString placeText(int position, int count);

signals:
    // Alt+Up (up) or Alt+Down in the row.
    void moveRequested(bool up);

protected:
    // Where the kind of row puts its content, after the handle.
    QHBoxLayout* content() const { return m_content; }
    // To be called once the content is complete: child widgets take drops of
    // their own by default (a text field would paste the identifier), so
    // every one passes them on to the row.
    void passDropsToRow();
    // The member's name as the row shows it, for screen readers.
    void setMemberName(const QString& name);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateAccessibleTexts();

    DragHandle* m_handle;
    QHBoxLayout* m_content;
    DropHandler m_onDrop;
    QString m_name;
    QString m_place;
};
