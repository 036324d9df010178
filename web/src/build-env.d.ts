declare const __ORVANE_PROFILE__: boolean;
declare const __ORVANE_SETTINGS__: {
  siteDomain: string;
  apiHost: string;
  companionHost: string;
};
