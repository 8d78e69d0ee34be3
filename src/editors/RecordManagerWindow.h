// A manager window whose records the user adds and deletes: the sidebar's
// toolbar holds the add button and, only while a record is selected, the
// delete button. Adding and deleting save at once and write their log lines
// (RecordKeeper); an add leaves the selection as it was.
#pragma once

#include "editors/ManagerWindow.h"
#include "editors/RecordKeeper.h"

class FileLogger;
class QToolButton;

class RecordManagerWindow : public ManagerWindow {
    Q_OBJECT
public:
    struct RecordTexts {
        QString addLabel;
        QString deleteLabel;
        QString logComponent;
        RecordKeeper::LogTexts log;
    };

    QToolButton* addButton() const { return m_addButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }

    // Replaces the context's save (tests make it fail).
    void setSaver(RecordKeeper::Saver saver) { m_keeper.setSaver(std::move(saver)); }

protected:
    RecordManagerWindow(DBModelContext& context, FileLogger& logger, const Texts& texts,
                        const RecordTexts& recordTexts, std::unique_ptr<DBQueryModel> records,
                        QWidget* parent = nullptr);

    // What the two buttons run.
    virtual void addRecord() = 0;
    virtual void deleteSelectedRecord() = 0;

    // Adds a new record; its identifier is read before the record is handed over.
    template <class T> void addNew(std::unique_ptr<T> record, QUuid (T::*identifier)() const) {
        const QUuid id = (record.get()->*identifier)();
        m_keeper.add(std::move(record), id);
    }
    // Deletes the record the delete button stands for (the selected one),
    // if any.
    template <class T> void deleteRecord(T* record, QUuid (T::*identifier)() const) {
        if (record != nullptr) {
            m_keeper.remove(record, (record->*identifier)());
        }
    }

    // Enables or disables the delete button (shown only with a selection).
    void setDeleteEnabled(bool enabled);
    QList<QWidget*> sidebarTabStops() const override;

private:
    RecordKeeper m_keeper;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
};
