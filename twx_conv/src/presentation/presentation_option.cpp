/*
 * Builds the text form of the five document properties through TextForm, each as a named field in
 * declaration order.
 */
#include "twx_conv/presentation_option.h"

#include "common/text_form.h"

std::string PresentationOption::toString() const
{
    return TextForm("PresentationOption")
        .field("title", title)
        .field("subject", subject)
        .field("author", author)
        .field("revision", revision)
        .field("company", company)
        .str();
}
