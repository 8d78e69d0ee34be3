/*
 * Builds one identification category: a headline, then, by outcome, the returned objects as
 * name–value rows, a failure line, or both for a partial result.
 */
#include "windows/DeviceIdentificationCategoryView.h"

#include "widgets/DisplayText.h"
#include "widgets/PlainLabel.h"
#include "widgets/TextStyles.h"
#include "widgets/WrappingText.h"
#include "windows/FailureLine.h"
#include "windows/ReadResultTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The widest a value asks to be, in characters; longer ones wrap.
constexpr int valueLineLength = 50;

QWidget* objectList(const DeviceIdentificationResult& result, QWidget* parent) {
    // With no objects, a secondary note stands in for the grid.
    if (result.objects.empty()) {
        QLabel* none =
            PlainLabel::create(QStringLiteral("No identification objects returned."), parent);
        TextStyles::makeSecondary(none);
        return none;
    }
    auto* list = new QWidget(parent);
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    int row = 0;
    // One grid row per object, in the order returned.
    for (const DeviceIdentificationObject& object : result.objects) {
        QLabel* name =
            PlainLabel::create(ReadResultTexts::identificationObjectName(object.objectID), list);
        TextStyles::makeSecondary(name);
        // With no stretch on its column, the name column is labelWidth wide in every category
        // view.
        name->setFixedWidth(DeviceIdentificationCategoryView::labelWidth);
        name->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // Whole and selectable however long: a URL or a serial number
        // without a blank wraps anywhere rather than widen the window.
        auto* value = new WrappingText(list);
        value->setSelectable(true);
        value->setPreferredLineLength(valueLineLength);
        value->setText(DisplayText::of(QString::fromStdString(object.value)));
        // Screen readers announce the value with its label.
        name->setBuddy(value);
        // The name is also the value's accessible name, so a screen reader calls the value by its
        // label.
        value->setAccessibleName(name->text());
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    }
    // Values take all the spare width; names keep theirs.
    grid->setColumnStretch(1, 1);
    return list;
}

// Builds a failure line holding the identification failure's text.
FailureLine* failureLine(const DeviceIdentificationFailure& failure, QWidget* parent) {
    auto* line = new FailureLine(parent);
    line->setText(ReadResultTexts::identificationFailureText(failure));
    return line;
}

} // namespace

DeviceIdentificationCategoryView::DeviceIdentificationCategoryView(
    const QString& title, const DeviceIdentificationCategoryOutcome& outcome, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* heading = PlainLabel::create(title, this);
    TextStyles::apply(heading, TextStyle::headline);
    layout->addWidget(heading);

    using O = DeviceIdentificationCategoryOutcome;
    // A partial result shows the objects read and then the failure; an outcome of none of these
    // kinds leaves the heading alone.
    if (const auto* success = outcome.get<O::Success>()) {
        layout->addWidget(objectList(success->result, this));
    } else if (const auto* partial = outcome.get<O::Partial>()) {
        layout->addWidget(objectList(partial->result, this));
        layout->addWidget(failureLine(partial->failure, this));
    } else if (const auto* failed = outcome.get<O::Failed>()) {
        layout->addWidget(failureLine(failed->failure, this));
    }
}
