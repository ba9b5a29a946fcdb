/*
 * Builds one root object holding the ad service and then its facade, and exempts it from scene
 * unloading.
 */
#include "scenes/SceneAds.h"

#include "ads/WQN_Ads.h"
#include "platform/scene/engine.h"
#include "platform/standins/ad_service.h"

GameObject* build_scene_ads() {
    GameObject* manager = GameObject::create("AdsManager");
    manager->add_component<AdService>();
    manager->add_component<WQN_Ads>();
    Engine::current().dont_destroy_on_load(manager);
    return manager;
}
