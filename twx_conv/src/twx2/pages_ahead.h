#pragma once

#include "twx2/twx2_budget.h"
#include "twx2/twx2_container.h"
#include "twx2/zip_archive.h"

#include <atomic>
#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// One page as read, with the points its parser read (those of elements later left out too).
struct ParsedPage {
    Twx2Page page;
    std::size_t points = 0;
};

// Whether an archive's entry is a page: "page_<n>.svg", by its name alone.
bool isPageEntry(const std::string& name);
// Parses one page's text, reading no more than `pointsLeft` points. Every failure names the
// page: Twx2Exception, or XmlParseError for malformed XML.
ParsedPage parsePage(const std::string& filename, std::string_view text, std::size_t pointsLeft,
                     std::size_t maxHrefBytes);
// Reads the page at `index` of the archive and parses it.
ParsedPage readPage(const ZipArchive& archive, std::size_t index, std::size_t pointsLeft, std::size_t maxHrefBytes);

// The large pages of one file, parsed ahead of their turn a few at once: a file may hold
// hundreds of MiB of page text, which one thread reads in seconds. The archive is read on the
// caller's thread alone; each large page's text is parsed on a thread of its own, no more than
// Twx2Limits::kPagesParsedAtOnce at a time, nor more than the cores, so that no more pages'
// texts and documents are held at once. Pages past the file's first failing one are not parsed. Each page may read the
// points the budget had left when the file began: the caller charges them in turn.
class PagesAhead {
public:
    // A page's text of this size or more is parsed ahead; a smaller one costs less to parse in
    // its turn than a thread costs to start.
    static constexpr std::uint64_t kAheadBytes = 1024 * 1024;

    PagesAhead(const ZipArchive& archive, std::size_t maxHrefBytes, const Twx2Budget& budget);
    // Waits for whatever is still being parsed.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // Whether the page at `index` was parsed ahead.
    bool holds(std::size_t index) const { return _pages.count(index) != 0; }
    // The page parsed ahead at `index`; its failure is thrown here.
    ParsedPage take(std::size_t index);

private:
    std::map<std::size_t, std::future<ParsedPage>> _pages;
    std::shared_ptr<std::atomic<bool>> _failed = std::make_shared<std::atomic<bool>>(false);
};
