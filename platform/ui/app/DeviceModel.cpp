/*
 * Holds a fixed table of device models and looks them up by machine identifier. defaultModel picks
 * one entry once and keeps its own copy, and apply hands a model's screen size and scale to the
 * main screen and its identity and system version to the current device.
 */
#include "platform/ui/app/DeviceModel.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"

namespace ui {

const std::vector<DeviceModel>& DeviceModel::catalogue()
{
    using I = UserInterfaceIdiom;
    // Built once on first call; each row fills DeviceModel's fields in declaration order: machine
    // identifier, marketing name, model family, idiom, portrait size in points, scale, system
    // version.
    static const std::vector<DeviceModel> models = {
        {"iPhone4,1", "iPhone 4S", "iPhone", I::Phone, {320, 480}, 2, "9.3.6"},
        {"iPhone5,1", "iPhone 5", "iPhone", I::Phone, {320, 568}, 2, "10.3.4"},
        {"iPhone8,4", "iPhone SE", "iPhone", I::Phone, {320, 568}, 2, "15.8"},
        {"iPhone10,4", "iPhone 8", "iPhone", I::Phone, {375, 667}, 2, "16.7"},
        {"iPhone10,5", "iPhone 8 Plus", "iPhone", I::Phone, {414, 736}, 3, "16.7"},
        {"iPhone12,1", "iPhone 11", "iPhone", I::Phone, {414, 896}, 2, "17.5"},
        {"iPhone13,2", "iPhone 12", "iPhone", I::Phone, {390, 844}, 3, "17.5"},
        {"iPhone14,2", "iPhone 13 Pro", "iPhone", I::Phone, {390, 844}, 3, "17.5"},
        {"iPhone15,2", "iPhone 14 Pro", "iPhone", I::Phone, {393, 852}, 3, "17.5"},
        {"iPhone16,1", "iPhone 15 Pro", "iPhone", I::Phone, {393, 852}, 3, "18.0"},
        {"iPhone16,2", "iPhone 15 Pro Max", "iPhone", I::Phone, {430, 932}, 3, "18.0"},
        {"iPhone17,1", "iPhone 16 Pro", "iPhone", I::Phone, {402, 874}, 3, "18.0"},
        {"FrontOnly1,1", "Front-camera-only phone", "iPhone", I::Phone, {393, 852}, 3, "18.0"},
        {"iPad7,5", "iPad (6th generation)", "iPad", I::Pad, {768, 1024}, 2, "17.5"},
        {"iPad13,4", "iPad Pro (11-inch) (3rd generation)", "iPad", I::Pad, {834, 1194}, 2, "18.0"},
        {"iPad13,8", "iPad Pro (12.9-inch) (5th generation)", "iPad", I::Pad, {1024, 1366}, 2, "18.0"},
    };
    return models;
}

std::optional<DeviceModel> DeviceModel::find(const std::string& machineIdentifier)
{
    // Linear scan in table order; the first matching row is returned as a copy, so callers may
    // change it without touching the table.
    for (const auto& model : catalogue())
        if (model.machineIdentifier == machineIdentifier)
            return model;
    // An unknown identifier gives no model rather than a default.
    return std::nullopt;
}

const DeviceModel& DeviceModel::defaultModel()
{
    // Looked up once on first use and stored by value, so every later call returns the same
    // object.
    static const DeviceModel model = *find("iPhone15,2");
    return model;
}

void DeviceModel::apply(const DeviceModel& model)
{
    // Both shared instances change; the screen takes the size and scale, the device the rest of
    // the model.
    Screen::main().configure(model.screenSize, model.scale);
    Device::current().configure(model);
}

}
