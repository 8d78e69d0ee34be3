/*
 * Stores the record's address; each subclass supplies refresh().
 */
#include "editors/RecordRow.h"

#include "model/DBEntity.h"

RecordRow::RecordRow(DBEntity& record, QWidget* parent)
    : QWidget(parent)
    , m_record(&record) {}
