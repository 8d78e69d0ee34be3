// Records and drops for the tests of the Macro and panel editors.
#pragma once

#include "engine/EngineStore.h"
#include "model/UuidText.h"
#include "support/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

#include <optional>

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
