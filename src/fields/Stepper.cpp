/*
 * Builds two auto-repeating arrow buttons, stacked with no margins or spacing. It forwards their
 * clicks, and the unmodified Up and Down keys of a watched field, as incrementRequested and
 * decrementRequested; the stepper itself changes no number.
 */
#include "fields/Stepper.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int stepperWidth = 20;

QToolButton* arrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // Held down, it keeps stepping, as a spin box does.
    button->setAutoRepeat(true);
    // Ignored lets the two buttons share whatever height the owner gives the stepper, whatever
    // their size hints are.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

} // namespace

Stepper::Stepper(const QString& subject, QWidget* parent)
    : QWidget(parent)
    , m_up(arrowButton(Qt::UpArrow, tr("Increase %1").arg(subject), this))
    , m_down(arrowButton(Qt::DownArrow, tr("Decrease %1").arg(subject), this)) {
    setAccessibleName(subject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    setFixedWidth(stepperWidth);
    connect(m_up, &QToolButton::clicked, this, &Stepper::incrementRequested);
    connect(m_down, &QToolButton::clicked, this, &Stepper::decrementRequested);
}

void Stepper::stepWithArrowKeysOf(QWidget* field) {
    // Key presses sent to `field` now pass through eventFilter before the field handles them.
    field->installEventFilter(this);
}

bool Stepper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With a modifier the key means something else (Alt+Up moves a row).
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_Up) {
                emit incrementRequested();
                // Returning true consumes the key, so the field does not also handle it.
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                emit decrementRequested();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
