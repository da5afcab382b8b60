#pragma once

#include <QByteArray>

#include <string>

// Whether two PPTX files hold the same presentation: the same parts in the same order with the
// same contents, except the creation and modification times of docProps/core.xml.
struct PresentationCheck {
    bool same = false;
    int slides = 0;         // of the first file
    int parts = 0;          // entries of the first file, folders included
    std::string difference; // the first one found, when not the same
};

PresentationCheck comparePresentations(const QByteArray& pptx, const QByteArray& reference);
