// The scripts that the framework adds to its page (src/framework/**/*.js) are checked by the page's
// ESLint with the page's rules (`make lint-page`); this hands it their configuration.
export { hostPageScripts as default } from "../web/eslint.config.js";
