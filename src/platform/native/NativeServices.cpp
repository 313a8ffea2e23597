/*
 * Keeps one set of device services for the whole process, headless from first use until
 * SetServices replaces it; the replaced set is destroyed, so a reference from Services() must not
 * be kept across a swap.
 */
#include "platform/native/NativeServices.h"

#include "platform/native/HeadlessNativeServices.h"

namespace quorvale::Native {

namespace {

std::unique_ptr<NativeServices> Headless() { return std::make_unique<HeadlessNativeServices>(kDefaultPackageId); }

std::unique_ptr<NativeServices>& Installed() {
    static std::unique_ptr<NativeServices> services = Headless();
    return services;
}

}  // namespace

void SetServices(std::unique_ptr<NativeServices> services) {
    Installed() = services ? std::move(services) : Headless();
}

NativeServices& Services() { return *Installed(); }

}  // namespace quorvale::Native
