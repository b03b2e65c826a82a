/*
 * Builds the product's application object on demand and hands it to Adopt, so later calls return
 * the same object and Run frees it.
 */
#include "app/UZandolin.h"

#include <memory>
#include <utility>

namespace zandolin {

TZandolin::TZandolin(std::vector<std::string> parameters) : TDBToDB(std::move(parameters)) {}

TZandolin* TZandolin::Instance() {
    if (auto* app = dynamic_cast<TZandolin*>(Adopted()))
        return app;
    return Instance(ProcessParameters());
}

TZandolin* TZandolin::Instance(std::vector<std::string> parameters) {
    if (auto* app = dynamic_cast<TZandolin*>(Adopted()))
        return app;
    std::unique_ptr<TZandolin> app(new TZandolin(std::move(parameters)));
    // A failed Construct frees the object through the unique_ptr and yields null.
    if (!app->Construct())
        return nullptr;
    TZandolin* result = app.get();
    Adopt(std::move(app));
    return result;
}

} // namespace zandolin
