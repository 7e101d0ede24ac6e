#pragma once

// What the garden area's pages share: one editor, dialog or session at a time, the
// delete confirmations, and finding a record by its id.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "utils/navigator.h"

namespace tamrivel::garden {

// A page opens one editor, dialog or focus session at a time: a second tap while one
// opens does nothing.
class OneAtATime {
public:
    // False while another one runs.
    bool start();
    // Ends the one that runs when it goes, unless the page that holds `gate` went first.
    class Scope {
    public:
        Scope(QObject* page, OneAtATime& gate) : m_page(page), m_gate(&gate) {}
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QPointer<QObject> m_page;
        OneAtATime* m_gate;
    };

private:
    bool m_running = false;
};

// "Delete Flower?" with the flower's title; "Delete Garden?" with the garden's stored name.
ConfirmRequest deleteFlowerRequest(const QString& title);
ConfirmRequest deleteGardenRequest(const QString& name);

// The record with that id in `records`; null when none has it.
template <typename Record>
const Record* findById(const QList<Record>& records, const QString& id) {
    for (const Record& r : records)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace tamrivel::garden
