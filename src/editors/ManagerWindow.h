// The window of a manager: a split view with the sidebar (the entity's
// records, RecordSidebar) and the detail column (the selected record's form,
// or the hint). Its title bar shows the entity's navigation title; the scene
// title names the window for screen readers.
//
// The form of the selected record comes from a factory, built when the
// selection moves to another record (a rename that re-sorts the list keeps
// it, and the focus in it):
//
//     setRecordForm<DBModelDevice>([](DBModelDevice& device) { return new Device(device); });
//
// A record that goes away (deleted here, by a cascade, or in another window)
// leaves the list and gives way to the hint at once. Tab goes as the eye
// reads, in every manager: the sidebar's buttons, the list, then the form.
//
// Closing the window, and selecting another record, leave the form: the
// field the user was typing in commits first, as leaving it would.
#pragma once

#include "model/DBEntity.h"
#include "model/DBQueryModel.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DBModelContext;
class DetailColumn;
class QListView;
class QSplitter;
class RecordSidebar;

class ManagerWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Texts {
        QString heading;         // over the list
        QString hint;            // while nothing is selected
        QString navigationTitle; // the title bar
        QString sceneTitle;      // the window's accessible name
    };
    // Builds the form for a record; nullptr leaves the detail column empty.
    using FormFactory = std::function<QWidget*(DBEntity& record)>;

    DBEntity* selection() const;
    // Selects a listed record; nullptr clears.
    void select(DBEntity* record);

    // Replaces the form factory; the selected record's form is built anew.
    void setFormFactory(FormFactory factory);
    template <class T> void setRecordForm(std::function<QWidget*(T&)> make) {
        setFormFactory([make = std::move(make)](DBEntity& record) -> QWidget* {
            return make(static_cast<T&>(record));
        });
    }

    // The selected record's form, or nullptr.
    QWidget* form() const;
    bool isShowingHint() const;
    QListView* list() const;
    RecordSidebar* sidebar() const { return m_sidebar; }
    DetailColumn* detail() const { return m_detail; }

signals:
    void selectionChanged(DBEntity* record);

protected:
    ManagerWindow(DBModelContext& context, const Texts& texts,
                  std::unique_ptr<DBQueryModel> records, QWidget* parent = nullptr);

    DBModelContext& context() const { return m_context; }
    // The sidebar's Tab stops in reading order: its buttons, then the list.
    virtual QList<QWidget*> sidebarTabStops() const;
    // Puts the Tab order right: the sidebar's stops, then the form's.
    void keepTabOrder();

    void closeEvent(QCloseEvent* event) override;

private:
    void showSelection();
    // Commits what the form's fields hold, unless its record has gone.
    void leaveForm();

    DBModelContext& m_context;
    QSplitter* m_splitter = nullptr;
    RecordSidebar* m_sidebar = nullptr;
    DetailColumn* m_detail = nullptr;
    FormFactory m_formFactory;
    // The record the form edits.
    QPointer<DBEntity> m_formRecord;
};
