#pragma once

#include "model/DBQueryModel.h"

#include <QDialog>
#include <QList>
#include <QSize>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class RecordRow;
class RecordRowList;

// A sheet that adds members to a Macro or panel: a heading, one row per
// record that may still be added (or, with none, a placeholder), and "Done".
// The list is worked out again after every change in the context, so it
// follows edits made while the sheet is open, its own adds included.
// Shown window-modal over the editor with open(); deleted when closed.
class AddMemberSheet : public QDialog {
    Q_OBJECT

public:
    struct Look {
        QString heading;
        QSize minimumSize;
        // Whether "Done" answers the Return key. When it does not, nothing does.
        bool doneIsDefault = false;
    };

    QLabel* heading() const { return m_heading; }
    QPushButton* doneButton() const { return m_done; }
    RecordRowList* rowList() const { return m_rows; }
    QList<RecordRow*> rows() const;
    bool isShowingPlaceholder() const;

    // Works the list out again now (it also follows every change by itself).
    void refresh();

protected:
    AddMemberSheet(DBModelContext& context, const Look& look, QWidget* placeholder,
                   QWidget* parent);

    DBModelContext& context() const { return m_context; }
    // A live query of every record of type T, by name. It reads nothing
    // else: what makes a record eligible is worked out on each refresh.
    template <class T> static std::unique_ptr<DBQueryModel> byName(DBModelContext& context) {
        DBFetchDescriptor<T> all;
        all.sortBy = {dbSortBy(&T::name)};
        return DBQueryModel::create<T>(context, all, {}, {T::Property::name});
    }
    // The records of `query` that `keep` holds for, in the query's order.
    template <class T, class Keep>
    static QList<T*> kept(const DBQueryModel& query, const Keep& keep) {
        QList<T*> out;
        const auto records = query.entities();
        for (DBEntity* record : records) {
            if (keep(static_cast<const T&>(*record))) {
                out.append(static_cast<T*>(record));
            }
        }
        return out;
    }
    // A placeholder of one secondary text, centred in the space of the list.
    static QWidget* placeholderText(const QString& text);

    // The records offered, in list order.
    virtual QList<DBEntity*> offeredRecords() const = 0;
    virtual RecordRow* makeRow(DBEntity& record) = 0;

private:
    DBModelContext& m_context;
    QLabel* m_heading;
    RecordRowList* m_rows;
    QWidget* m_placeholder;
    QStackedWidget* m_stack;
    QPushButton* m_done;
};
