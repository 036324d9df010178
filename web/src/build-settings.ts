/** Values fixed when the page is built (see config/build-settings.json). */
export const BUILD_SETTINGS = __ORVANE_SETTINGS__;

/** True only in the program's own build profile; nothing at run time changes it. */
export const ORVANE_PROFILE_BUILD: boolean = __ORVANE_PROFILE__;
