/*
 * Reads and parses the SVG pages of a whiteboard archive, either one at a time on request or ahead
 * of time on worker threads. Every path reads a page through pageText, which refuses a page past
 * the page byte bound before reading it. Every path parses through parsePage, so each failure
 * carries the page's name. PagesAhead walks the entries once, at construction, and starts a parse
 * for each large page while keeping at most atOnce of them running. Its futures are then drained
 * through take in the caller's own order, and the destructor waits for any parse still running.
 */
#include "twx2/pages_ahead.h"

#include "common/core_count.h"
#include "common/log.h"
#include "twx2/svg_parser.h"
#include "twx2/twx2_limits.h"
#include "twx_conv/exceptions.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace {

// The page's text, within the bound of one page's bytes.
QByteArray pageText(const ZipArchive& archive, std::size_t index)
{
    const ZipEntry& entry = archive.entries()[index];
    if (entry.size > Twx2Limits::kMaxPageBytes) {
        throw Twx2Exception(entry.name + ": the page is larger than " + std::to_string(Twx2Limits::kMaxPageBytes) +
                            " bytes");
    }
    return archive.read(index);
}

ParsedPage parseText(const std::string& name, const QByteArray& text, std::size_t pointsLeft, std::size_t maxHrefBytes)
{
    try {
        return parsePage(name, std::string_view(text.constData(), text.size()), pointsLeft, maxHrefBytes);
    } catch (const XmlParseError& e) {
        // Rethrown with the page's name in front, because parsePage lets XmlParseError pass
        // through unwrapped.
        throw XmlParseError(name + ": " + e.what());
    }
}

} // namespace

bool isPageEntry(const std::string& name)
{
    // Only the name is looked at: "page_3.svg" qualifies, but "pages/page_3.svg" does not, since
    // the prefix must start the whole name.
    return name.starts_with("page_") && name.ends_with(".svg");
}

ParsedPage parsePage(const std::string& filename, std::string_view text, std::size_t pointsLeft,
                     std::size_t maxHrefBytes)
{
    try {
        SvgParser parser(pointsLeft, maxHrefBytes);
        ParsedPage parsed{{filename, parser.parse(text)}, 0};
        parsed.points = parser.pointsRead();
        return parsed;
    } catch (const SvgParseException& e) {
        Log::error(
            "Failed while parsing SVG file.",
            [&] {
                return Log::Data{{"filename", filename}};
            },
            &e);
        throw Twx2Exception(filename + ": " + e.what());
    } catch (const BudgetRefusal& e) {
        // The refusal's bound is carried over, so only the message changes.
        throw BudgetRefusal(filename + ": " + e.what(), e.bound());
    } catch (const Twx2Exception& e) {
        throw Twx2Exception(filename + ": " + e.what());
    }
}

ParsedPage readPage(const ZipArchive& archive, std::size_t index, std::size_t pointsLeft, std::size_t maxHrefBytes)
{
    // Each page's text is held only while it is read.
    const QByteArray text = pageText(archive, index);
    return parseText(archive.entries()[index].name, text, pointsLeft, maxHrefBytes);
}

PagesAhead::PagesAhead(const ZipArchive& archive, std::size_t maxHrefBytes, const Twx2Budget& budget)
{
    const std::size_t pointsLeft = Twx2Limits::kMaxPoints - budget.points;
    // The pages past the presentation's bound are refused in their turn, not read.
    std::size_t pagesLeft = Twx2Limits::kMaxPages - std::min(budget.pages, Twx2Limits::kMaxPages);
    const std::size_t atOnce = std::clamp<std::size_t>(coreCount(), 1, Twx2Limits::kPagesParsedAtOnce);
    std::deque<std::size_t> running;
    for (std::size_t index = 0; index < archive.entries().size() && pagesLeft > 0 && !*_failed; ++index) {
        const ZipEntry& entry = archive.entries()[index];
        if (!isPageEntry(entry.name))
            continue;
        // Every page counts against the bound, small ones too, although only large ones are
        // started here.
        --pagesLeft;
        if (entry.size < kAheadBytes)
            continue;
        // Waits on the oldest running parse before starting another, so no more than atOnce page
        // texts and documents are held at once.
        if (running.size() >= atOnce) {
            _pages.at(running.front()).wait();
            running.pop_front();
        }
        std::promise<ParsedPage> failed;
        QByteArray text;
        try {
            text = pageText(archive, index);
        } catch (...) {
            failed.set_exception(std::current_exception());
            _pages.emplace(index, failed.get_future());
            break;
        }
        _pages.emplace(index, std::async(std::launch::async, [text = std::move(text), name = entry.name, pointsLeft,
                                                              maxHrefBytes, flag = _failed]() mutable {
                           // The text goes with the parse, not with the future, which outlives it.
                           const QByteArray page = std::exchange(text, {});
                           try {
                               return parseText(name, page, pointsLeft, maxHrefBytes);
                           } catch (...) {
                               *flag = true;
                               throw;
                           }
                       }));
        running.push_back(index);
    }
}

PagesAhead::~PagesAhead()
{
    // Futures already consumed by take() are no longer valid and are skipped.
    for (auto& [index, page] : _pages) {
        if (page.valid())
            page.wait();
    }
}

ParsedPage PagesAhead::take(std::size_t index)
{
    // Throws std::out_of_range for an index not held, and rethrows the page's stored failure;
    // get() leaves the future invalid afterwards.
    return _pages.at(index).get();
}
