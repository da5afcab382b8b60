/*
 * Document properties of a presentation, compared member by member through the defaulted equality.
 */
#pragma once

#include <string>

// Document properties of a presentation.
struct PresentationOption {
    std::string title;
    std::string subject;
    std::string author;
    std::string revision;
    std::string company;

    std::string toString() const;

    friend bool operator==(const PresentationOption&, const PresentationOption&) = default;
};
