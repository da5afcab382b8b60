/*
 * Wires the whiteboard receive path and publishes its services in the service locator.
 * setupSingletons builds one settings store, one certificate pin store and one key-change prompt,
 * and shares them across two HTTPS receivers. The file service, the save and convert use cases and
 * the run use case are built from those parts, and everything logs through one logger named
 * "whiteboard". Every object is fully built before registration starts, so later lookups hand out
 * these same shared instances.
 */
#include "Model/UseCase/usecaseFactory/get_twx2_usecase_factory.h"

#include "Model/Driver/certificate_key_change_prompt.h"
#include "Model/Driver/certificate_pin_store.h"
#include "Model/Driver/file_service.h"
#include "Model/Driver/https_web_api_client.h"
#include "Model/Driver/storage_check.h"
#include "Model/Driver/support_directory_io.h"
#include "Model/Driver/twx2_receiver.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/Gateway/projector_web_credentials.h"
#include "Model/UseCase/convert_twx2_usecase.h"
#include "Model/UseCase/get_twx2_usecase.h"
#include "Model/UseCase/save_twx2_usecase.h"
#include "Utility/service_locator.h"

namespace {

std::shared_ptr<Twx2Receiver> makeReceiver(const Logger& logger, std::shared_ptr<PersistenceServiceIF> settings,
                                           std::shared_ptr<CertificatePinStoreIF> pins,
                                           std::shared_ptr<CertificateKeyChangePromptIF> keyChangePrompt)
{
    // The lambda holds its own copies of the settings pointer and the logger, which keeps the
    // store alive. It reads the credentials anew on each call instead of reading them once here.
    auto credentials = [settings, logger]() { return loadProjectorWebCredentials(*settings, logger); };
    HttpsWebApiClient::Options options;
    options.keyChangePrompt = std::move(keyChangePrompt);
    // Each call builds its own HTTPS client, but the pin store and the key-change prompt are the
    // ones passed in. Both receivers therefore share the same pins and the same prompt.
    return std::make_shared<Twx2Receiver>(
        logger, std::make_shared<HttpsWebApiClient>(logger, credentials, std::move(pins), std::move(options)),
        Twx2Receiver::kTimeout, static_cast<quint16>(ZT_PROJECTOR_WEB_PORT));
}

} // namespace

void setupSingletons(Twx2Converter::Factory makeConverter)
{
    const Logger logger("whiteboard");
    std::shared_ptr<PersistenceServiceIF> settings = PersistenceServiceFactory::createPersistenceService(logger);
    auto pins = std::make_shared<CertificatePinStore>(std::make_unique<SupportDirectoryIO>(logger), logger);
    // The screens answer it once they are up (see CertificateKeyChangePromptIF).
    auto keyChangePrompt = std::make_shared<CertificateKeyChangePrompt>(logger);
    auto registeredReceiver = makeReceiver(logger, settings, pins, keyChangePrompt);
    auto fileService = std::make_shared<FileService>(logger);
    auto storageCheck = std::make_shared<StorageCheck>(logger);
    // makeConverter is moved into the converter, so the factory is consumed here and cannot be
    // used again.
    auto converter = std::make_shared<Twx2Converter>(logger, std::move(makeConverter));
    auto convert = std::make_shared<ConvertTwx2UseCase>(converter, fileService, logger);
    auto save = std::make_shared<SaveTwx2Usecase>(fileService, storageCheck, settings, logger);
    // The run has a receiver of its own; the registered one is never used by it.
    auto run = std::make_shared<GetTwx2Usecase>(makeReceiver(logger, settings, pins, keyChangePrompt), save, convert,
                                                logger, GetTwx2Usecase::kPause, keyChangePrompt);

    auto& locator = ServiceLocator::instance();
    locator.registerSingleton<FileServiceIF>(fileService);
    locator.registerSingleton<SaveTwx2UsecaseIF>(save);
    locator.registerSingleton<ConvertTwx2UsecasaeIF>(convert);
    locator.registerSingleton<Twx2ReceiverIF>(registeredReceiver);
    locator.registerSingleton<GetTwx2UseCaseIF>(run);
    locator.registerSingleton<CertificateKeyChangePromptIF>(keyChangePrompt);
}
