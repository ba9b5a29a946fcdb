#pragma once
// Cross-promotion in the scenes: the remote configuration reader with the picture loader's
// template, and the promotion icon a menu carries.
//
// Objects made (names are what scripts click and check):
//   WQN_ReaderXMLController          root; the reader (removes itself when it is done)
//   WQN_AdIcon_Loader                root; the loader, copied by the reader after its last stage
//   <parent> / PromotionIcon         the icon: frame, picture, tap button, WQN_AdIcon_Shower
//   <parent> / PromotionIcon / AdBadge   first child: the "AD" badge, shown while it rotates
//   <parent> / PromotionIcon / CrossBtn  the close button: hides the icon for 10 s

#include "platform/scene/engine.h"

class GameObject;

// The loader's template: a root object carrying WQN_AdIcon_Loader.
Prefab adicon_loader_template();
// The reader on a root object of the scene being built, with the configured pass phrase and
// the loader's template. Returns its object.
GameObject* build_remote_config_reader();
// A promotion icon in the top-right corner of parent's rectangle (a menu's canvas). Returns
// the icon.
GameObject* build_promotion_icon(GameObject* parent);
