// The detail column of a manager window: the selected record's form at the
// top (scrolling when taller or wider than the column), or the hint while
// nothing is selected.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;

class DetailColumn : public QWidget {
    Q_OBJECT
public:
    explicit DetailColumn(const QString& hint, QWidget* parent = nullptr);

    // Shows `form` (taking it over), or an empty column for nullptr. The form
    // shown before is deleted at once, with whatever it had queued.
    void showForm(QWidget* form);
    void showHint();

    // The form shown, or nullptr (hint, or an empty column).
    QWidget* form() const { return m_form.data(); }
    bool isShowingHint() const;
    QLabel* hint() const { return m_hint; }

private:
    void dropForm();

    QStackedLayout* m_stack = nullptr;
    QLabel* m_hint = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_form;
};
