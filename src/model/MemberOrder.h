// How the members of an ordered list (a Macro's steps, a panel's items) are
// kept in order by their `sequence` numbers, shared by both editors:
//
//     QList<DBModelMacroRequest*> steps = MemberOrder::sorted(macro.macrosRequests());
//     std::int64_t next = MemberOrder::afterLargest(steps);      // a new step
//     std::int64_t nextItem = MemberOrder::countOf(panel.items()); // a new panel item
//     MemberOrder::remove(context, steps, step);                 // deletes, renumbers 0..n-1
//     MemberOrder::move(steps, &DBModelMacroRequest::macroRequestID, text, targetID, below);
//
// A drop on a row, and a move by one place from the keyboard, are worked out
// here and handed to the list's own move (the Macro's moveRequest, the
// panel's moveItem), so that every reordering takes the same way:
//
//     MemberOrder::drop(texts, point, rowSize, targetID, move);
//     MemberOrder::moveOnePlace(steps, &DBModelMacroRequest::macroRequestID, stepID, up, move);
//
// The editors keep the numbers dense and 0-based; deletes made elsewhere
// (a Request or Macro deleted with its members) leave gaps until the next
// removal or move, so equal numbers can occur. Those are ordered by when
// their members were made, so every window shows the same order in every run.
#pragma once

#include "model/DBEntity.h"
#include "model/DBModelContext.h"
#include "model/DBStoredOrder.h"
#include "model/UuidText.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class MemberOrder {
public:
    // Ascending sequence; equal numbers in the order the members were made.
    template <class T> static QList<T*> sorted(QList<T*> members) {
        return DBStoredOrder::bySequence(std::move(members));
    }

    // The number of a new Macro step: one more than the largest, 0 for none.
    template <class T> static std::int64_t afterLargest(const QList<T*>& members) {
        if (members.isEmpty()) {
            return 0;
        }
        const auto largest =
            std::max_element(members.begin(), members.end(),
                             [](const T* a, const T* b) { return a->sequence() < b->sequence(); });
        return (*largest)->sequence() + 1;
    }

    // The number of a new panel item: how many items there are.
    template <class T> static std::int64_t countOf(const QList<T*>& members) {
        return members.size();
    }

    // A drop at `y` (down from the row's top edge) in a row of `height` puts
    // the dragged member after the target from half the height down.
    static bool isDropBelow(qreal y, qreal height) { return y >= 0.5 * height; }

    // `ordered` with the member whose identifier is `dragged` taken out and
    // put back before `target`, or after it when `dropBelow`; nothing when
    // the two are the same or either is not in the list.
    template <class T, class IdOf>
    static std::optional<QList<T*>> moved(QList<T*> ordered, IdOf idOf, const QUuid& dragged,
                                          const QUuid& target, bool dropBelow) {
        if (dragged == target) {
            return std::nullopt;
        }
        const auto indexOf = [&](const QUuid& id) {
            const auto found = std::find_if(ordered.begin(), ordered.end(), [&](const T* m) {
                return std::invoke(idOf, *m) == id;
            });
            return found == ordered.end() ? qsizetype(-1) : qsizetype(found - ordered.begin());
        };
        const qsizetype from = indexOf(dragged);
        if (from < 0) {
            return std::nullopt;
        }
        T* member = ordered.takeAt(from);
        const qsizetype to = indexOf(target);
        if (to < 0) {
            return std::nullopt;
        }
        ordered.insert(dropBelow ? to + 1 : to, member);
        return ordered;
    }

    // Gives the members, in list order, the numbers 0, 1, 2, ...
    template <class T> static void renumber(const QList<T*>& ordered) {
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            // An unchanged number is not written: it would only schedule a save.
            if (ordered[i]->sequence() != i) {
                ordered[i]->setSequence(i);
            }
        }
    }

    // Moves the member named by the dragged text (see UuidText) and
    // renumbers the list; false, changing nothing, when the text names no
    // other member of `ordered`.
    template <class T, class IdOf>
    static bool move(const QList<T*>& ordered, IdOf idOf, const QString& draggedText,
                     const QUuid& target, bool dropBelow) {
        const auto dragged = UuidText::parse(draggedText);
        if (!dragged) {
            return false;
        }
        const auto order = moved(ordered, idOf, *dragged, target, dropBelow);
        if (!order) {
            return false;
        }
        renumber(*order);
        return true;
    }

    // Moves the member `id` one place up or down as a drop above the member
    // before it or below the member after it: `move(draggedText, targetID,
    // dropBelow)` makes the move and answers whether it did. False, calling
    // nothing, at the end it would move past or when `id` is not in `ordered`.
    template <class T, class IdOf, class Move>
    static bool moveOnePlace(const QList<T*>& ordered, IdOf idOf, const QUuid& id, bool up,
                             Move move) {
        const auto found = std::find_if(ordered.begin(), ordered.end(),
                                        [&](const T* m) { return std::invoke(idOf, *m) == id; });
        if (found == ordered.end()) {
            return false;
        }
        const qsizetype from = found - ordered.begin();
        const qsizetype neighbour = up ? from - 1 : from + 1;
        if (neighbour < 0 || neighbour >= ordered.size()) {
            return false;
        }
        return move(UuidText::format(id), std::invoke(idOf, *ordered[neighbour]),
                    /*dropBelow=*/!up);
    }

    // A drop of `texts` at `point` on the row of `target` (of `rowSize`):
    // `move(draggedText, targetID, dropBelow)` moves the first text and
    // answers whether it did; false, calling nothing, when there is no text.
    template <class Move>
    static bool drop(const QStringList& texts, QPointF point, QSizeF rowSize, const QUuid& target,
                     Move move) {
        if (texts.isEmpty()) {
            return false;
        }
        return move(texts.first(), target, isDropBelow(point.y(), rowSize.height()));
    }

    // Deletes `member` and renumbers the rest of `ordered`; false, changing
    // nothing, when `member` is not in the list (a row shown a moment longer
    // than its member lived).
    template <class T>
    static bool remove(DBModelContext& context, const QList<T*>& ordered, T* member) {
        QList<T*> rest = ordered;
        if (rest.removeAll(member) == 0) {
            return false;
        }
        context.deleteObject(member);
        renumber(rest);
        return true;
    }
};
