#pragma once

#include "presentation/decode_slots.h"
#include "twx2/picture_content.h"
#include "twx2/twx2_budget.h"
#include "twx2/twx2_container.h"

#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Decodes the pictures of the files of one presentation to check them, on a few threads while
// the file's slides are staged and, for checks that take little, while later files are read, so
// that the check adds little to the conversion. A picture that does not decode as its type is
// left out, with the elements that show it, when the presentation is made. Each picture is
// decoded once and its pixels dropped; a picture that no element shows is not decoded.
class PictureChecks {
public:
    using Fault = std::optional<std::string>;
    // Why a picture cannot be used, or nothing; decodes it (PictureReader::check by default).
    using Decoder = std::function<Fault(const Twx2Image&)>;

    // Each decode takes its picture's decoded bytes of the room shared with the converter's other
    // decodes.
    explicit PictureChecks(Decoder decoder = {},
                           std::shared_ptr<DecodeSlots> decodeSlots = std::make_shared<DecodeSlots>());
    // Drops the checks still queued and waits for the running ones: they read the pictures' bytes.
    ~PictureChecks();
    // Drops the checks still queued, which then count as failed: wait() returns once the running
    // ones end. For an owner that is going.
    void close();
    PictureChecks(const PictureChecks&) = delete;
    PictureChecks& operator=(const PictureChecks&) = delete;

    // Charges the budget, which was `before` as the file began, the work of checking the
    // pictures that the container's elements show, each once per presentation: before any is
    // decoded, so that a file whose pictures would take more is refused (Twx2Budget::chargeDecoding)
    // having cost a look at their headers.
    static void charge(const Twx2Container& container, Twx2Budget& budget, const Twx2Budget& before);
    // A picture decoded elsewhere (to cut it), with what came of it: it is not decoded again here.
    void known(const Twx2Image& picture, Fault fault);
    // Starts checking the pictures that the container's elements show, at that place of the
    // presentation's list; a picture no element shows is left as it is. What the checks started
    // take together (PictureReader::checkBytes); pictures checked already, or by an earlier
    // file, are not counted.
    std::uint64_t start(std::size_t index, const Twx2Container& container);
    // Waits for the started checks and leaves out of the containers the pictures that failed,
    // each with a warning, and the image elements that show them (listed as left out). A check
    // that threw counts as failed. True when something was left out.
    bool apply(std::vector<Twx2Container>& containers);
    // Blocks until every started check has ended, so that apply then does not: for a pool thread
    // thread, while the caller's event loop goes on.
    void wait() const;
    // Blocks until the checks started at that place have ended, the same way: a file whose
    // checks take much is answered once they have, so that what they take is the file's.
    void wait(std::size_t index) const;
    // Forgets the checks started at that place, for a file that is not kept; what they found of
    // each picture is still known.
    void forget(std::size_t index);

    // Pictures this object decoded so far.
    std::size_t decoded() const { return _decodes.load(); }

private:
    // The pictures that the container's elements show: the first of each name, which an href names.
    static std::vector<const Twx2Image*> shownPictures(const Twx2Container& container);

    struct Check {
        std::string filename;
        std::shared_future<Fault> fault;
    };

    Decoder _decoder;
    std::shared_ptr<DecodeSlots> _slots;
    std::atomic<std::size_t> _decodes{0};
    std::map<std::size_t, std::vector<Check>> _pending;
    // Equal pictures (of several files, or under several names) are decoded once.
    std::map<PictureContent, std::shared_future<Fault>> _byContent;
    // Last: going first, it ends the checks that use the members above.
    QThreadPool _pool;
};
