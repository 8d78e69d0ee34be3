#pragma once

#include <QWidget>

class DBEntity;

// One row of a live list of records (RecordRowList): it shows its record and
// shows it again when told that something may have changed.
class RecordRow : public QWidget {
    Q_OBJECT

public:
    explicit RecordRow(DBEntity& record, QWidget* parent = nullptr);

    // The record; stays valid while its context lives, also once deleted.
    DBEntity* record() const { return m_record; }

    virtual void refresh() = 0;

private:
    DBEntity* m_record;
};
