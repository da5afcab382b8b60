/*
 * Simulates the worker's budget filling presentations and returns the largest held-at-writing
 * charge. charged works on a copy, so a refused file leaves the running budget untouched. Only a
 * budget refusal beside held files closes a presentation; the file is then charged alone in a
 * fresh one.
 */
#include "writing_charges.h"

#include "twx2/twx2_budget.h"
#include "twx2/twx2_container.h"
#include "twx2/zip_archive.h"

#include <algorithm>
#include <exception>

namespace {

// The budget with the file charged; throws when the file is refused.
Twx2Budget charged(const QByteArray& file, Twx2Budget budget)
{
    const ZipArchive archive = ZipArchive::decode(file, budget);
    (void)Twx2Container::fromArchive(archive, std::nullopt, std::nullopt, budget).checkImage(budget);
    return budget;
}

} // namespace

std::uint64_t largestHeldAtWriting(const std::vector<QByteArray>& files)
{
    std::uint64_t largest = 0;
    Twx2Budget presentation;
    bool holdsFiles = false;
    for (const QByteArray& file : files) {
        try {
            presentation = charged(file, presentation);
            holdsFiles = true;
            continue;
        } catch (const BudgetRefusal&) {
            if (!holdsFiles)
                continue;
        } catch (const std::exception&) {
            continue;
        }
        // Full: the file starts the next presentation.
        largest = std::max(largest, presentation.heldAtWritingBytes);
        presentation = Twx2Budget{};
        holdsFiles = false;
        try {
            presentation = charged(file, presentation);
            holdsFiles = true;
        } catch (const std::exception&) {
        }
    }
    // The last presentation has not been compared yet.
    return std::max(largest, presentation.heldAtWritingBytes);
}
