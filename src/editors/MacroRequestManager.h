#pragma once

#include "editors/MemberListView.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <QUuid>

namespace DBSchemaV1 {
class DBModelMacro;
class DBModelMacroRequest;
} // namespace DBSchemaV1

class AddRequestSheet;
class MacroStepRow;

// A Macro's steps in the order they run, each with its delay: reordered by
// dragging a row's handle onto another row or with Alt+Up and Alt+Down in a
// row, removed with a row's button, added from the sheet behind "Add
// Request". Every removal and successful move renumbers the steps 0, 1, 2,
// ...; nothing is saved here (the context's automatic saving stores the
// changes).
class MacroRequestManager final : public MemberListView {
    Q_OBJECT

public:
    MacroRequestManager(DBModelContext& context, DBSchemaV1::DBModelMacro& macro,
                        QWidget* parent = nullptr);

    // The Macro's steps by ascending sequence, worked out anew on each call.
    QList<DBSchemaV1::DBModelMacroRequest*> sortedRequests() const;
    void removeRequest(DBSchemaV1::DBModelMacroRequest& step);
    // A drop of `texts` at `point` on the row (of `rowSize`) of `target`.
    bool handleDrop(const QStringList& texts, QPointF point, QSizeF rowSize,
                    const DBSchemaV1::DBModelMacroRequest& target);
    // Moves the step named by `draggedText` before or after the step
    // `targetID` and shows the new order at once; false, changing nothing,
    // when the text names no other step of this Macro. Drops and Alt+Up or
    // Alt+Down in a row move through here.
    bool moveRequest(const QString& draggedText, const QUuid& targetID, bool dropBelow);

    QPushButton* addRequestButton() const { return m_addRequest; }
    void showAddRequest();
    bool isShowingAddRequest() const { return addRequestSheet() != nullptr; }
    AddRequestSheet* addRequestSheet() const;
    MacroStepRow* rowOf(const DBSchemaV1::DBModelMacroRequest* step) const;

protected:
    QList<DBEntity*> listedMembers() const override;
    bool moveMember(DBEntity& member, bool up) override;

private:
    DBSchemaV1::DBModelMacro& m_macro;
    QPushButton* m_addRequest;
};
