/*
 * Builds the result's text form from its skipped elements and presentation data through TextForm.
 */
#include "twx_conv/presentation_result.h"

#include "common/text_form.h"

std::string PresentationResult::toString() const
{
    return TextForm("PresentationResult")
        .field("skipElems", skipElems)
        .field("presentationData", presentationData)
        .str();
}
