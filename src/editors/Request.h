#pragma once

#include "editors/RequestParameterView.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DBModelContext;
class DBQueryModel;
class EntityPicker;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
namespace DBSchemaV1 {
class DBModelFunction;
class DBModelRequest;
} // namespace DBSchemaV1

// The form that edits one stored Request in place: its switch, names, Device
// and Function, the automatic refresh of a Read Request, and the Modbus
// parameters through the parameter view of its function code. Every control
// writes straight into the Request (automatic saving stores it) and every
// value shown is read from the stored objects, so edits made elsewhere show at
// once. Opening the form writes nothing. The Requests manager builds a new
// form for each selected Request.
class Request final : public QWidget {
    Q_OBJECT
public:
    Request(DBModelContext& context, DBSchemaV1::DBModelRequest& request,
            QWidget* parent = nullptr);
    ~Request() override;

    // The parameter view for a Request's Function, or for none.
    static RequestParameterView parameterView(const DBSchemaV1::DBModelFunction* function);

    DBSchemaV1::DBModelRequest* request() const;
    RequestParameterView shownParameterView() const { return m_shownView; }
    // The parameter view's widget; nullptr for code 43.
    QWidget* parameterViewWidget() const { return m_parameterView; }

    EntityPicker* devicePicker() const { return m_devicePicker; }
    EntityPicker* functionPicker() const { return m_functionPicker; }
    QComboBox* periodPicker() const { return m_periodPicker; }

private:
    QWidget* makeModbusTCPSection(DBModelContext& context);
    QWidget* makeMiscellaneousSection();
    // Shows what the Request and its Function hold now.
    void refresh();
    void showParameterView(RequestParameterView view);

    QPointer<DBSchemaV1::DBModelRequest> m_request;
    // The Request as a live query that reports what the form shows.
    std::unique_ptr<DBQueryModel> m_followed;
    QCheckBox* m_enableSwitch = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLineEdit* m_shortNameField = nullptr;
    EntityPicker* m_devicePicker = nullptr;
    EntityPicker* m_functionPicker = nullptr;
    QLabel* m_functionID = nullptr;
    QLabel* m_purpose = nullptr;
    QWidget* m_miscellaneous = nullptr;
    QCheckBox* m_refreshSwitch = nullptr;
    QWidget* m_periodRow = nullptr;
    QComboBox* m_periodPicker = nullptr;
    QVBoxLayout* m_parameterSection = nullptr;
    QWidget* m_parameterView = nullptr;
    RequestParameterView m_shownView = RequestParameterView::notSupportedView;
    bool m_parameterViewBuilt = false;
    QLabel* m_usage = nullptr;
};
