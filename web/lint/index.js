// The page's ESLint config takes typescript-eslint from here, where it resolves TypeScript 5.9 instead of the page's TypeScript 7.
export { default } from "typescript-eslint";
