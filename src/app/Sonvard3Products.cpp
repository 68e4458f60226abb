// The main window's product table editor and style.

#include "app/Sonvard3.h"

#include "app/AppStyle.h"
#include "app/ProductManagerDialog.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/ProductManager.h"

namespace app {

void Sonvard3::OpenProductManager()
{
    std::vector<shell::DspModule> modules;
    // The module list is rebuilt from the catalog at every opening, so the manager follows a
    // catalog that has changed since the last one.
    for (const shell::DeviceTypeName& type : catalog_.DeviceTypeNames())
        modules.push_back({type.name, type.type});
    // Program directory and file key are handed over just once, at creation.
    if (!productManager_)
        productManager_ = std::make_unique<shell::ProductManager>(
            shell::ProductManager::Files{env_.paths.programDir, env_.identity.FileKey}, modules);
    else
        productManager_->SetModules(std::move(modules));
    // The app:: is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    app::OpenProductManager(this, *productManager_, pages_, catalog_.Products(), env_.prompter);
}

const AppStyle& Sonvard3::Style() const { return *style_; }

void Sonvard3::LoadStyle() { style_->LoadStyle(); }

} // namespace app
