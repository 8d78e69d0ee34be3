// Records, drops and the two kinds of member list (a Macro's steps, a panel's
// items) for the tests of the Macro and panel editors.
#pragma once

#include "editors/Macro.h"
#include "editors/MacroRequestManager.h"
#include "editors/MacroStepRow.h"
#include "editors/MemberRow.h"
#include "editors/PanelItemManager.h"
#include "editors/PanelItemRow.h"
#include "editors/WriteRequestPanel.h"
#include "engine/EngineStore.h"
#include "model/UuidText.h"
#include "support/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

// Requests of every kind the sheets tell apart, Macros and panels, in a
// private store (saved only when a test saves it).
class EditorStore : public EngineStore {
public:
    DBSchemaV1::DBModelDevice* plc() {
        if (m_device == nullptr) {
            m_device = context().create<DBSchemaV1::DBModelDevice>(
                QStringLiteral("PLC"), QStringLiteral("127.0.0.1"), 502, 1);
        }
        return m_device;
    }

    // A Request with this name, enabled, on the PLC, with a Function of this
    // request type ("Write", "Read", anything; none for an empty type).
    DBSchemaV1::DBModelRequest* request(const QString& name,
                                        const QString& type = QStringLiteral("Write"),
                                        bool enabled = true) {
        auto* request = context().create<DBSchemaV1::DBModelRequest>(enabled, name, name);
        request->setDevice(plc());
        if (!type.isEmpty()) {
            request->setFunction(context().create<DBSchemaV1::DBModelFunction>(
                true, false, QStringLiteral("Write Single Register"), 6, type, QString(),
                QString()));
        }
        return request;
    }

    DBSchemaV1::DBModelMacro* macro(const QString& name, bool enabled = true) {
        return context().create<DBSchemaV1::DBModelMacro>(name, name, QString(), enabled);
    }
    DBSchemaV1::DBModelMacroRequest* step(DBSchemaV1::DBModelMacro* macro,
                                          DBSchemaV1::DBModelRequest* request,
                                          std::int64_t sequence, std::int64_t delay = 0) {
        return context().create<DBSchemaV1::DBModelMacroRequest>(macro, request, delay, sequence);
    }

    DBSchemaV1::DBModelPanel* panel(const QString& name) {
        return context().create<DBSchemaV1::DBModelPanel>(name, true);
    }
    DBSchemaV1::DBModelPanelItem* item(DBSchemaV1::DBModelPanel* panel,
                                       DBSchemaV1::DBModelRequest* request,
                                       DBSchemaV1::DBModelMacro* macro, std::int64_t sequence) {
        return context().create<DBSchemaV1::DBModelPanelItem>(panel, request, macro, sequence);
    }

private:
    DBSchemaV1::DBModelDevice* m_device = nullptr;
};

// Drags `text` (no text at all for nullopt) onto `target` and drops it at
// `point` in its coordinates, as the platform hands a drag to the widget
// under the pointer (Qt delivers a drop only to a widget the drag entered);
// whether the drop was taken.
inline bool sendDrop(QWidget* target, const std::optional<QString>& text, QPointF point) {
    QMimeData data;
    if (text) {
        data.setText(*text);
    } else {
        data.setData(QStringLiteral("application/octet-stream"), QByteArray("\x01", 1));
    }
    QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Drags `text` over the window of `over` and drops it at `point` in the
// coordinates of `over`: the window picks the widget that takes the drop,
// as it does for a real drag. Whether the drop was taken.
inline bool dropThroughWindow(QWidget* over, const QString& text, QPoint point) {
    QWidget* window = over->window();
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) {
        return false;
    }
    const QPointF at = over->mapTo(window, point);
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}

// The two kinds of ordered member list, for tests that run on both.
// A Macro with steps running Requests "A", "B" and "C", in its editor.
struct MacroSteps {
    using Member = DBSchemaV1::DBModelMacroRequest;

    MacroSteps(EditorStore& store, const std::vector<std::int64_t>& numbers)
        : store(store) {
        auto* macro = store.macro(QStringLiteral("M"));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const QString name(QChar(u'A' + int(i)));
            members.append(store.step(macro, store.request(name), numbers[i]));
        }
        form = std::make_unique<Macro>(store.context(), *macro);
        form->resize(640, 600);
        form->show();
    }
    QList<Member*> sorted() const { return form->requestManager()->sortedRequests(); }
    MemberRow* rowOf(const Member* m) const { return form->requestManager()->rowOf(m); }
    // The list's own move (what a drop does).
    bool move(const QString& text, const Member* target, bool below) const {
        return form->requestManager()->moveRequest(text, target->macroRequestID(), below);
    }
    MemberListView* list() const { return form->requestManager(); }
    static QString idText(const Member* m) { return UuidText::format(m->macroRequestID()); }
    static QUuid id(const Member* m) { return m->macroRequestID(); }
    static QString name(const Member* m) { return m->request()->name(); }
    // The identifier of a member of the other kind of list: a panel item.
    QString foreignText() const {
        auto* panel = store.panel(QStringLiteral("Other"));
        return UuidText::format(
            store.item(panel, members.first()->request(), nullptr, 0)->panelItemID());
    }

    EditorStore& store;
    QList<Member*> members;
    std::unique_ptr<Macro> form;
};

// A panel with items running Requests "A", "B" and "C", in its editor.
struct PanelItems {
    using Member = DBSchemaV1::DBModelPanelItem;

    PanelItems(EditorStore& store, const std::vector<std::int64_t>& numbers)
        : store(store) {
        auto* panel = store.panel(QStringLiteral("P"));
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const QString name(QChar(u'A' + int(i)));
            members.append(store.item(panel, store.request(name), nullptr, numbers[i]));
        }
        form = std::make_unique<WriteRequestPanel>(store.context(), *panel);
        form->resize(640, 600);
        form->show();
    }
    QList<Member*> sorted() const { return form->itemManager()->sortedItems(); }
    MemberRow* rowOf(const Member* m) const { return form->itemManager()->rowOf(m); }
    // The list's own move (what a drop does).
    bool move(const QString& text, const Member* target, bool below) const {
        return form->itemManager()->moveItem(text, target->panelItemID(), below);
    }
    MemberListView* list() const { return form->itemManager(); }
    static QString idText(const Member* m) { return UuidText::format(m->panelItemID()); }
    static QUuid id(const Member* m) { return m->panelItemID(); }
    static QString name(const Member* m) { return m->request()->name(); }
    // The identifier of a member of the other kind of list: a Macro step.
    QString foreignText() const {
        auto* macro = store.macro(QStringLiteral("Other"));
        return UuidText::format(store.step(macro, members.first()->request(), 0)->macroRequestID());
    }

    EditorStore& store;
    QList<Member*> members;
    std::unique_ptr<WriteRequestPanel> form;
};

// The names of a list's members, top to bottom ("ABC").
template <class Kind> QString memberOrder(const Kind& kind) {
    QString out;
    for (const auto* m : kind.sorted()) {
        out += Kind::name(m);
    }
    return out;
}

// The sequence numbers of a list's members, top to bottom.
template <class Kind> std::vector<std::int64_t> memberNumbers(const Kind& kind) {
    std::vector<std::int64_t> out;
    for (const auto* m : kind.sorted()) {
        out.push_back(m->sequence());
    }
    return out;
}

// Whether the rows of a list stand top to bottom in the members' order.
template <class Kind> bool rowsStandInOrder(const Kind& kind) {
    const auto sorted = kind.sorted();
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (kind.rowOf(sorted[i - 1])->y() >= kind.rowOf(sorted[i])->y()) {
            return false;
        }
    }
    return true;
}
