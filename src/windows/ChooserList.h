// The list of a chooser window: one row per record drawn by
// CaptionedRowDelegate, one row selected at a time, nothing edited in place.
// Return on the current row, or a double-click on a row, selects that row and
// chooses it, as the chooser's "Open" button does.
#pragma once

#include <QListView>

class ChooserList final : public QListView {
    Q_OBJECT
public:
    // `name` is what a screen reader calls the list.
    explicit ChooserList(const QString& name, QWidget* parent = nullptr);

signals:
    // A row was chosen; it is the selected one now.
    void chosen();
};
