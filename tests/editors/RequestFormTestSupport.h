// The Request form's world for its tests: a store in a private folder holding
// the nine Functions of a first start (their real names and texts), Devices,
// and Requests made as the Requests manager makes them; and the moves a user
// makes in the form.
#pragma once

#include "editors/EntityPicker.h"
#include "editors/Request.h"
#include "fields/HexadecimalTextField.h"
#include "fields/QuantityField.h"
#include "logging/SystemLog.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/FirstStartSeeding.h"

#include "EditorTestSupport.h"
#include "engine/EngineStore.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <memory>

class RequestFormStore {
public:
    RequestFormStore() {
        // The seeding reports to the system log; tests keep it quiet.
        SystemLog::install(std::make_shared<QuietSystemLog>());
        if (m_store.isOpen()) {
            initDB(m_store.container());
        }
    }
    ~RequestFormStore() { SystemLog::install(nullptr); }

    DBModelContext& context() { return m_store.context(); }

    // The seeded Function with this code.
    DBSchemaV1::DBModelFunction* function(std::uint8_t code) {
        auto found = context().fetch<DBSchemaV1::DBModelFunction>(
            {.predicate = [code](const auto& f) { return f.modBusFunctionValue() == code; },
             .sortBy = {},
             .fetchLimit = 1});
        return found && !found.value().isEmpty() ? found.value().first() : nullptr;
    }

    DBSchemaV1::DBModelDevice* device(const QString& name) {
        return context().create<DBSchemaV1::DBModelDevice>(name, QStringLiteral("127.0.0.1"),
                                                           std::uint16_t{502}, std::uint8_t{1});
    }

    // A Request as "Add Modbus request" makes it: no Device, no Function.
    DBSchemaV1::DBModelRequest* newRequest() {
        return context().create<DBSchemaV1::DBModelRequest>(true, QStringLiteral("New Request"),
                                                            QStringLiteral("New Request"));
    }

    // A new Request with the Function of `code` and its parameters set by `configure`.
    DBSchemaV1::DBModelRequest*
    request(std::uint8_t code,
            const std::function<void(DBSchemaV1::DBModelRequest&)>& configure = {}) {
        auto* request = newRequest();
        request->setFunction(function(code));
        if (configure) {
            configure(*request);
        }
        return request;
    }

private:
    class QuietSystemLog final : public SystemLog {
    public:
        void write(const SystemLogEntry&) override {}
    };

    EngineStore m_store;
};

// The form in a window of its own, shown, with the form at the top.
class ShownRequestForm {
public:
    ShownRequestForm(DBModelContext& context, DBSchemaV1::DBModelRequest& request) {
        window.resize(640, 720);
        auto* layout = new QVBoxLayout(&window);
        form = new Request(context, request);
        layout->addWidget(form);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <class T = QWidget> T* control(const QString& accessibleName) const {
        return findByAccessibleName<T>(form, accessibleName);
    }
    HexadecimalTextField* startField() const {
        return control<HexadecimalTextField>(QStringLiteral("Starting address"));
    }
    QuantityField* quantityField() const { return form->findChild<QuantityField*>(); }
    QLabel* label(const char* objectName) const {
        return form->findChild<QLabel*>(QLatin1String(objectName));
    }
    bool shows(const QWidget* widget) const {
        return widget != nullptr && widget->isVisibleTo(form);
    }
    bool showsMiscellaneous() const {
        return shows(form->findChild<QWidget*>(QStringLiteral("miscellaneous")));
    }

    QWidget window;
    Request* form = nullptr;
};

// Chooses the entry with `text` as a user does: opens the list, moves to the
// entry and presses Return.
inline void pick(QComboBox* picker, const QString& text) {
    const int row = picker->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    ASSERT_TRUE(waitUntil([list] { return list->isVisible(); }));
    list->setCurrentIndex(list->model()->index(row, picker->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([list] { return !list->isVisible(); }));
}

// Empties a field, types `text` and presses Return, as a user does.
inline void typeAndReturn(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    clearField(field);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}
