declare const __ORVANE_PROFILE__: boolean;
declare const __ORVANE_SETTINGS__: {
  productName: string;
  version: string;
  siteDomain: string;
  apiHost: string;
  companionHost: string;
};
