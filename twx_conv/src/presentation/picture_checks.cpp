#include "presentation/picture_checks.h"

#include "common/log.h"
#include "twx2/twx2_limits.h"
#include "twx2/twx2_utils.h"

#include <algorithm>
#include <memory>
#include <set>

PictureChecks::PictureChecks()
{
    // Each decode may take the memory that one picture may; a few at once.
    _pool.setMaxThreadCount(static_cast<int>(
        std::min<std::size_t>(std::max(1, QThread::idealThreadCount()), Twx2Limits::kMaxDecodeThreads)));
}

PictureChecks::~PictureChecks()
{
    _pool.waitForDone();
}

void PictureChecks::start(std::size_t index, const Twx2Container& container)
{
    std::vector<Check>& checks = _pending[index];
    for (const Twx2Image& image : container.images) {
        const auto [same, added] = _byContent.try_emplace({image.mimeType, image.data});
        if (!added) {
            checks.push_back({image.filename, same->second});
            continue;
        }
        auto result = std::make_shared<std::promise<Fault>>();
        same->second = result->get_future().share();
        checks.push_back({image.filename, same->second});
        // The picture's bytes are shared with the container, not copied.
        _pool.start([picture = image, result] {
            try {
                result->set_value(Twx2Utils::pictureDecodeFault(picture));
            } catch (...) {
                result->set_exception(std::current_exception());
            }
        });
    }
}

bool PictureChecks::apply(std::vector<Twx2Container>& containers)
{
    bool leftOut = false;
    auto pending = std::exchange(_pending, {});
    for (auto& [index, checks] : pending) {
        std::set<std::string> failed;
        for (Check& check : checks) {
            if (const Fault& fault = check.fault.get()) {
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
