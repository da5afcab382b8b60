#include "presentation/picture_checks.h"

#include "common/core_count.h"
#include "common/log.h"
#include "twx2/twx2_limits.h"
#include "twx2/picture_reader.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string_view>
#include <variant>

namespace {

PictureChecks::Fault decodeFault(const Twx2Image& picture)
{
    return PictureReader::check(picture);
}

} // namespace

PictureChecks::PictureChecks(Decoder decoder, std::shared_ptr<DecodeSlots> decodeSlots)
    : _decoder(decoder ? std::move(decoder) : Decoder(decodeFault)), _slots(std::move(decodeSlots))
{
    // Each decode may take the memory that one picture may; a few at once.
    _pool.setMaxThreadCount(static_cast<int>(std::min<std::size_t>(coreCount(), Twx2Limits::kMaxDecodeThreads)));
}

PictureChecks::~PictureChecks()
{
    // Nobody asks for the queued checks any more.
    _pool.clear();
    _pool.waitForDone();
}

void PictureChecks::close()
{
    // Their promises go unkept, which ends the waits for them.
    _pool.clear();
}

void PictureChecks::known(const Twx2Image& picture, Fault fault)
{
    std::promise<Fault> result;
    result.set_value(std::move(fault));
    _byContent.try_emplace({picture.mimeType, picture.data}, result.get_future().share());
}

std::vector<const Twx2Image*> PictureChecks::shownPictures(const Twx2Container& container)
{
    // Only pictures that an element shows are checked: decoding the others, in memory shared
    // with the script engine (DecodeSlots), would tell nothing the presentation uses.
    std::set<std::string_view> shown;
    for (const Twx2Page& page : container.pages) {
        for (const ChildElement& child : page.svg.children) {
            if (const auto* image = std::get_if<ImageElement>(&child))
                shown.insert(image->href);
        }
    }
    // An href names the first picture of a name; a later copy is never shown, and whether it
    // decodes must not decide whether the one shown stays (a failed check leaves out the name).
    std::vector<const Twx2Image*> pictures;
    std::set<std::string_view> named;
    for (const Twx2Image& image : container.images) {
        if (named.insert(image.filename).second && shown.count(image.filename))
            pictures.push_back(&image);
    }
    return pictures;
}

void PictureChecks::charge(const Twx2Container& container, Twx2Budget& budget, const Twx2Budget& before)
{
    for (const Twx2Image* image : shownPictures(container)) {
        PictureContent content{image->mimeType, image->data};
        if (budget.checkCharged.count(content))
            continue;
        // Read with the file; read here only for a container read apart.
        const auto header = budget.headers.find(content);
        const std::uint64_t work = PictureReader::checkWork(
            header != budget.headers.end() ? header->second : PictureReader::readHeader(*image));
        budget.chargeDecoding(work, before, image->filename);
        budget.checkCharged.insert(std::move(content));
    }
}

std::uint64_t PictureChecks::start(std::size_t index, const Twx2Container& container)
{
    std::vector<Check>& checks = _pending[index];
    std::uint64_t started = 0;
    for (const Twx2Image* shown : shownPictures(container)) {
        const Twx2Image& image = *shown;
        const auto [same, added] = _byContent.try_emplace({image.mimeType, image.data});
        if (!added) {
            checks.push_back({image.filename, same->second});
            continue;
        }
        auto result = std::make_shared<std::promise<Fault>>();
        same->second = result->get_future().share();
        checks.push_back({image.filename, same->second});
        // What the check takes, also past one largest decode (which then goes on alone); a
        // picture without a header decodes nothing.
        const std::uint64_t bytes = PictureReader::checkBytes(PictureReader::readHeader(image));
        started += bytes;
        // The picture's bytes are shared with the container, not copied.
        _pool.start([this, picture = image, result, bytes] {
            try {
                const DecodeSlots::Taken slot(*_slots, bytes);
                ++_decodes;
                result->set_value(_decoder(picture));
            } catch (...) {
                result->set_exception(std::current_exception());
            }
        });
    }
    return started;
}

void PictureChecks::wait() const
{
    for (const auto& [index, checks] : _pending) {
        for (const Check& check : checks)
            check.fault.wait();
    }
}

void PictureChecks::wait(std::size_t index) const
{
    if (const auto checks = _pending.find(index); checks != _pending.end()) {
        for (const Check& check : checks->second)
            check.fault.wait();
    }
}

void PictureChecks::forget(std::size_t index)
{
    _pending.erase(index);
}

bool PictureChecks::apply(std::vector<Twx2Container>& containers)
{
    bool leftOut = false;
    auto pending = std::exchange(_pending, {});
    for (auto& [index, checks] : pending) {
        std::set<std::string> failed;
        for (Check& check : checks) {
            Fault fault;
            try {
                fault = check.fault.get();
            } catch (const std::exception& e) {
                fault = std::string("the picture check failed: ") + e.what();
            } catch (...) {
                fault = "the picture check failed";
            }
            if (fault) {
                Log::warn("Unsupported image data.", [&] {
                    return Log::Data{{"filename", check.filename}, {"reason", *fault}};
                });
                failed.insert(check.filename);
            }
        }
        if (failed.empty() || index >= containers.size())
            continue;
        Twx2Container& container = containers[index];
        std::erase_if(container.images, [&](const Twx2Image& image) { return failed.count(image.filename) != 0; });
        container = std::move(container).checkImage();
        leftOut = true;
    }
    return leftOut;
}
