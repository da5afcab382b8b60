/*
 * Holds five document property strings, with a TextForm text rendering and member-wise equality,
 * so that two option sets can be compared and logged.
 */
#pragma once

#include "common/text_form.h"

#include <string>

// Document properties of a presentation.
struct PresentationOption {
    std::string title;
    std::string subject;
    std::string author;
    std::string revision;
    std::string company;

    std::string toString() const
    {
        return TextForm("PresentationOption")
            .field("title", title)
            .field("subject", subject)
            .field("author", author)
            .field("revision", revision)
            .field("company", company)
            .str();
    }

    // Defaulted, so two options are equal only when all five strings are equal.
    friend bool operator==(const PresentationOption&, const PresentationOption&) = default;
};
